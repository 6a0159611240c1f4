// The dbase library; its units are added beside this file.
namespace dbase {
}

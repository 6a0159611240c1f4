// The transfer library; its units are added beside this file.
namespace transfer {
}

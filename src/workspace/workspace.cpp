// The workspace library; its units are added beside this file.
namespace workspace {
}

// The startup library; its units are added beside this file.
namespace startup {
}

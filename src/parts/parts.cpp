// The parts library; its units are added beside this file.
namespace parts {
}

// Keeps the system library non-empty while subsystem folders are still being filled.
namespace tovimar {
int systemAnchor = 0;
}  // namespace tovimar

// The host's scenario runner (filled in as the app grows).
namespace tovimar::host { int hostAnchor = 0; }

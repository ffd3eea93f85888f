// Test support: the test app and loopback servers (filled in as the app grows).
namespace tovimar::test { int supportAnchor = 0; }

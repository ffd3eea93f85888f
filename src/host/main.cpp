// The host program: runs an app bundle headless and prints what a user would see.
#include <cstdio>

int main(int argc, char** argv) {
    std::puts("tovimar: host not built yet");
    return 0;
}

#pragma once
// The sample app with a configuration of `fences` fences in Documents, as the
// builder writes one: the geofence switch on, fences 200 m wide, 0.01 degree
// (about 1.1 km) apart along a line, each with its message and an any-time
// schedule. `parse()` reads it as the main screen does after the first launch,
// which sets up a region for every fence.

#include <filesystem>
#include <fstream>
#include <string>

#include "LaunchedApp.h"

namespace bench {

inline std::string fenceConfiguration(int fences) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<app><fence>true</fence>";
    for (int i = 0; i < fences; ++i) {
        out += "<fencingData><latitudeFence>" + std::to_string(40.0 + i * 0.01) +
               "</latitudeFence><longitudeFence>-74.0</longitudeFence><distanceType>mtr</distanceType>"
               "<fenceRadius>200</fenceRadius><fenceMessage>Fence " +
               std::to_string(i) +
               "</fenceMessage><scheduleType>anyTime</scheduleType><fenceMsgInternalUrl></fenceMsgInternalUrl>"
               "<fenceMsgUrl></fenceMsgUrl><fenceMsgImage></fenceMsgImage><fenceMsgSound></fenceMsgSound>"
               "</fencingData>";
    }
    return out + "</app>\n";
}

struct FenceApp : LaunchedApp {
    explicit FenceApp(int fences) : LaunchedApp("fences") {
        std::filesystem::create_directories(home / "Documents");
        std::ofstream(home / "Documents" / "Tovimar.xml") << fenceConfiguration(fences);
    }
    void parse() {
        main().loadDataFromXML();
        env->runLoop().runUntilIdle();
    }
};

}  // namespace bench

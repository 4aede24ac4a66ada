// The phone's start-up on a desk: the asset root "." read through SDL's file streams, as an app package
// is.
#include <gtest/gtest.h>

#ifdef VANTREL_HAVE_SDL
#include <cstdlib>
#include <filesystem>
#include <string>

#include "GameRunner.h"
#include "Options.h"
#include "TestSupport.h"
#include "engine/runtime/SdlFiles.h"
#include "engine/services/FileUtils.h"

// What android/app/jni/src/AndroidMain.cpp does before the command line: the SDL file backend and
// "." as the asset root, the package's top. The whole headless start-up then runs on it; the root must
// stay "." (an absolute path never reaches into a package) and the start screen must come up from it.
TEST(PhoneStartUp, AssetRootStaysRelativeThroughTheSdlBackend) {
    const testsupport::TempDir data("phone-data");
    const std::string here = std::filesystem::current_path().string();
    std::filesystem::current_path(VANTREL_ASSETS);
    setenv("VANTREL_ASSETS", ".", 1);
    engine::installSdlFileBackend();
    Options o;
    o.headless = true;
    o.frames = 3;
    o.dataDir = data.path();
    o.dump = data / "dump.json";
    const int code = runHeadless(o);
    const std::string root = engine::FileUtils::getInstance()->getAssetRoot();
    engine::FileUtils::setBackend({});
    unsetenv("VANTREL_ASSETS");
    std::filesystem::current_path(here);

    EXPECT_EQ(code, 0);
    EXPECT_EQ(root, ".");
    const std::string dump = testsupport::readFile(data / "dump.json");
    // Its scene read through the phone's file streams: the start button is there, not an empty layer.
    EXPECT_NE(dump.find("\"MainLayer\":{\"visible\":true"), std::string::npos) << dump.substr(0, 300);
    EXPECT_NE(dump.find("\"btn_startGame\""), std::string::npos) << dump.substr(0, 300);
}

#endif

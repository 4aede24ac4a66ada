// The Android project's files, which no SDK here builds, agree with each other and with the game: what
// would otherwise be found only on a phone (an activity that is not there, a library that is not loaded,
// an APK without the game's data).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "Options.h"
#include "TestSupport.h"

namespace {

const std::string kAndroid = std::string(VANTREL_ASSETS) + "/../android";

// The text between `before` and the next `after` from `from` on, "" when there is none.
std::string between(const std::string& text, const std::string& before, const std::string& after,
                    size_t from = 0) {
    const size_t start = text.find(before, from);
    if (start == std::string::npos) return "";
    const size_t end = text.find(after, start + before.size());
    return end == std::string::npos ? "" : text.substr(start + before.size(), end - start - before.size());
}

}  // namespace

TEST(AndroidProject, ManifestGradleJavaAndNativeBuildAgree) {
    SKIP_WITHOUT_PROGRAMS();
    const std::string manifestPath = kAndroid + "/app/src/main/AndroidManifest.xml";
    const std::string manifest = testsupport::readFile(manifestPath);
    const std::string gradle = testsupport::readFile(kAndroid + "/app/build.gradle");
    ASSERT_FALSE(manifest.empty());
    ASSERT_FALSE(gradle.empty());
    std::string out;
    EXPECT_EQ(testsupport::runCommand(
                  "python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' '" +
                      manifestPath + "' 2>&1",
                  &out),
              0)
        << out;

    // The activity is the namespace's class, a subclass of SDL's, loading the library jni/ builds.
    std::string ns = between(gradle, "namespace '", "'");
    ASSERT_FALSE(ns.empty());
    const std::string activity = between(manifest, "android:name=\"", "\"", manifest.find("<activity"));
    ASSERT_EQ(activity.rfind('.', 0), 0u) << activity;
    std::replace(ns.begin(), ns.end(), '.', '/');
    const std::string java =
        testsupport::readFile(kAndroid + "/app/src/main/java/" + ns + "/" + activity.substr(1) + ".java");
    EXPECT_NE(java.find("extends SDLActivity"), std::string::npos) << activity;
    EXPECT_NE(java.find("\"main\""), std::string::npos);
    EXPECT_NE(testsupport::readFile(kAndroid + "/app/jni/CMakeLists.txt").find("add_library(main SHARED"),
              std::string::npos);

    // Portrait, and every change SDL handles itself, so the activity is never recreated under the game.
    EXPECT_EQ(between(manifest, "android:screenOrientation=\"", "\""), "portrait");
    const std::string changes = "|" + between(manifest, "android:configChanges=\"", "\"") + "|";
    for (const char* c :
         {"orientation", "screenSize", "smallestScreenSize", "keyboardHidden", "screenLayout"})
        EXPECT_NE(changes.find(std::string("|") + c + "|"), std::string::npos) << c;
    EXPECT_EQ(between(manifest, "android:icon=\"", "\""), "@mipmap/ic_launcher");
    EXPECT_NE(
        testsupport::readFile(kAndroid + "/app/src/main/res/values/strings.xml").find("name=\"app_name\""),
        std::string::npos);

    // The APK's assets are the game's, and its version the desktop's.
    const std::string assets = between(gradle, "assets.srcDirs = ['", "'");
    EXPECT_TRUE(std::filesystem::is_regular_file(kAndroid + "/app/" + assets + "/CSV/GameObj.csv")) << assets;
    EXPECT_EQ("vantrel " + between(gradle, "versionName '", "'"), versionLine());

    const std::string wrapper = testsupport::readFile(kAndroid + "/gradle/wrapper/gradle-wrapper.properties");
    EXPECT_NE(wrapper.find("distributionUrl="), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_regular_file(kAndroid + "/gradlew"));
    EXPECT_TRUE(std::filesystem::is_regular_file(kAndroid + "/gradlew.bat"));
}

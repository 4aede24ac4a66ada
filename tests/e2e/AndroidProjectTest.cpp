// The Android project's files, which no SDK here builds, agree with each other and with the game: what
// would otherwise be found only on a phone (an activity that is not there, a library that is not loaded,
// an APK without the game's data).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "Options.h"
#include "TestSupport.h"

namespace {

const std::string kAndroid = std::string(VANTREL_ASSETS) + "/../android";

std::string attribute(const std::string& xml, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(xml, m, std::regex("android:" + name + "=\"([^\"]*)\""))) return "";
    return m[1];
}

}  // namespace

TEST(AndroidProject, ManifestGradleJavaAndNativeBuildAgree) {
    const std::string manifest = testsupport::readFile(kAndroid + "/app/src/main/AndroidManifest.xml");
    const std::string gradle = testsupport::readFile(kAndroid + "/app/build.gradle");
    ASSERT_FALSE(manifest.empty());
    ASSERT_FALSE(gradle.empty());
    std::string out;
    EXPECT_EQ(testsupport::runCommand(
                  "python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' '" +
                      kAndroid + "/app/src/main/AndroidManifest.xml' 2>&1",
                  &out),
              0)
        << out;

    // The activity is the namespace's class, a subclass of SDL's, loading the library jni/ builds.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(gradle, m, std::regex("namespace '([a-z.]+)'")));
    const std::string ns = m[1];
    ASSERT_TRUE(std::regex_search(manifest, m, std::regex("<activity[^>]*android:name=\"([^\"]+)\"")));
    const std::string activity = m[1];
    ASSERT_EQ(activity.rfind('.', 0), 0u) << activity;
    const std::string java = testsupport::readFile(kAndroid + "/app/src/main/java/" +
                                                   std::regex_replace(ns, std::regex("\\."), "/") + "/" +
                                                   activity.substr(1) + ".java");
    EXPECT_NE(java.find("extends SDLActivity"), std::string::npos) << activity;
    EXPECT_NE(java.find("\"main\""), std::string::npos);
    EXPECT_NE(testsupport::readFile(kAndroid + "/app/jni/CMakeLists.txt").find("add_library(main SHARED"),
              std::string::npos);

    // Portrait, and every change SDL handles itself, so the activity is never recreated under the game.
    EXPECT_EQ(attribute(manifest, "screenOrientation"), "portrait");
    const std::string changes = attribute(manifest, "configChanges");
    for (const char* c :
         {"orientation", "screenSize", "smallestScreenSize", "keyboardHidden", "screenLayout"})
        EXPECT_NE(("|" + changes + "|").find(std::string("|") + c + "|"), std::string::npos) << c;
    EXPECT_EQ(attribute(manifest, "icon"), "@mipmap/ic_launcher");
    EXPECT_NE(
        testsupport::readFile(kAndroid + "/app/src/main/res/values/strings.xml").find("name=\"app_name\""),
        std::string::npos);

    // The APK's assets are the game's, and its version the desktop's.
    ASSERT_TRUE(std::regex_search(gradle, m, std::regex("assets\\.srcDirs = \\['([^']+)'\\]")));
    EXPECT_TRUE(std::filesystem::is_regular_file(kAndroid + "/app/" + m[1].str() + "/CSV/GameObj.csv"))
        << m[1];
    ASSERT_TRUE(std::regex_search(gradle, m, std::regex("versionName '([^']+)'")));
    EXPECT_EQ("vantrel " + m[1].str(), versionLine());

    const std::string wrapper = testsupport::readFile(kAndroid + "/gradle/wrapper/gradle-wrapper.properties");
    EXPECT_NE(wrapper.find("distributionUrl="), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_regular_file(kAndroid + "/gradlew"));
    EXPECT_TRUE(std::filesystem::is_regular_file(kAndroid + "/gradlew.bat"));
}

#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Finds and reads the files the game ships. Relative names are looked up in the search paths, in order;
// the asset root is always the last place searched. A file that cannot be found reads as empty.
class FileUtils {
public:
    static FileUtils* getInstance();

    void setAssetRoot(const std::string& dir);
    const std::string& getAssetRoot() const { return root_; }
    // A relative path is taken inside the asset root, also after the root changes.
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // The full path of an existing file, or "" when there is none.
    std::string fullPathForFilename(const std::string& name) const;
    // A sound file: the named one, or when it is absent the same path with the extension ".ogg", then
    // ".wav" (containers that no decoder here reads are shipped converted). "" when none exists.
    std::string fullPathForSound(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    std::vector<unsigned char> getDataFromFile(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;

    // Helpers on plain paths.
    static bool readWholeFile(const std::string& path, std::string& out);
    static bool isRegularFile(const std::string& path);
    static std::string directoryOf(const std::string& path);

    // Where the two helpers above read: plain files unless a platform whose files are not all plain
    // files (a phone's app package) installs its own. A backend with an empty function restores plain
    // files.
    struct Backend {
        std::function<bool(const std::string& path)> isRegularFile;
        std::function<bool(const std::string& path, std::string& out)> readWholeFile;
    };
    static void setBackend(Backend backend);

private:
    std::string root_ = ".";
    std::vector<std::string> searchPaths_;
};

}  // namespace engine

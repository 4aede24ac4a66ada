#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// What a file is read as; each kind has its size cap (in FileUtils.cpp, listed in docs/inputs.md). The
// caps sit far above what the game ships, so that only a broken or hostile file meets one.
enum class FileKind {
    ByName,    // the kind its extension says: .png, .csb, .csv, .fnt, .atlas; Other for the rest
    Image,     // PNG
    Scene,     // scene file (.csb)
    Table,     // CSV table
    Level,     // level file (Level/N.json)
    Font,      // bitmap font (.fnt)
    Skeleton,  // skeleton JSON and its atlas
    Other,     // simulator reports, recordings, scripts, settings and anything else
};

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
    // "" for a file that is missing or refused (readWholeFile says how a refusal is told).
    std::vector<unsigned char> getDataFromFile(const std::string& name, FileKind kind = FileKind::ByName,
                                               std::string* fault = nullptr) const;
    std::string getStringFromFile(const std::string& name, FileKind kind = FileKind::ByName,
                                  std::string* fault = nullptr) const;

    // Helpers on plain paths.
    // Reads a regular file of at most the kind's cap. Anything else (a device such as /dev/zero, a FIFO,
    // a folder) and a larger file are refused without being read (an installed backend's read is held
    // to the cap once done): false, with the fault naming the cap in `fault` when given, else in one log
    // line naming the file too. A file that cannot be opened is false with no line, as a missing one.
    static bool readWholeFile(const std::string& path, std::string& out, FileKind kind = FileKind::ByName,
                              std::string* fault = nullptr);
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
    // On, a relative name once found is not looked up again until the root, the search paths or the
    // backend change: for a run that knows its asset files stay where they are (the simulator's games look
    // the same fonts and images up hundreds of times, two file-system calls each). A file made or removed
    // meanwhile is then not seen. Off by default and after resetForTesting.
    void rememberFoundFiles(bool on);
    // The root ".", no search path, plain files (tests).
    void resetForTesting();

private:
    std::string root_ = ".";
    std::vector<std::string> searchPaths_;
    bool remember_ = false;
    mutable std::unordered_map<std::string, std::string> found_;
};

}  // namespace engine

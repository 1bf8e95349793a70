// The list of files is outside input: whatever paths it holds, a plan the guard accepts must remove nothing
// but the product's programs and plug-ins, never the user's banks, settings or other files. Checked against the
// kernel's own resolution in a folder full of links: for every accepted line the kernel opens its folder and
// walks up with "..", and must meet a place of the product on the way (the programs folder, a shared folder
// for a program or plug-in, a plug-in entry or the menu folder), or find one of the programs beside the
// programs folder.
//
// Input: byte 0 picks the data folder and the form of the plug-in entries; then lines of path parts, each
// byte one name of the tree (0xff ends a line, 0xfe starts it at "/" instead of the tree's root).
#include "uninstaller/MPathGuard.h"

#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
    const char* const names[] = {
        "data", "datalink", "data2", "Mirvo TQ", "Process", "App", "engine", "Shared", "Scanner", "scanner",
        "Bridge", "bridge", "Other", "x", "outside", "secret", "home", "homelink", ".vst3", "Mirvo TQ 64.vst3",
        "Contents", "x86_64-linux", "Mirvo TQ 64.so", ".vst", "out", "prod", "top", "loop", "up", "abs", "self",
        "root", "dangling", "link", "Mirvo TQ 64 link.so", ".", "..", "", "new", "tmp", "etc",
        "Banks", "Default.MirvoTQBank", "Mirvo TQ 64", "Mirvo TQ Uninstaller", "Main Settings Mirvo TQ.xml", "notes.txt",
        "menu", "Other.desktop", "Mirvo TQ.desktop",
    };
    constexpr size_t numNames = sizeof (names) / sizeof (names[0]);

    struct Tree
    {
        Tree()
        {
            char pattern[] = "/tmp/mirvo-guard-fuzz-XXXXXX";
            if (::mkdtemp (pattern) == nullptr)
                __builtin_trap();
            root = pattern;
            for (auto* d : { "data/Mirvo TQ/Process/App", "data/Mirvo TQ/Banks", "data/Shared/Scanner", "data/Bridge", "data/Other",
                             "outside/deep", "home/.vst3/Mirvo TQ 64.vst3/Contents/x86_64-linux", "home/.vst3/Other.vst3",
                             "home/.vst", "home/menu/Mirvo TQ", "data2" })
                makeFolders (d);
            // The user's files and the other products' (not to be run) and the programs (to be run).
            for (auto* f : { "data/Other/x", "outside/secret", "home/.vst3/Mirvo TQ 64.vst3/Contents/x86_64-linux/Mirvo TQ 64.so",
                             "home/.vst/Mirvo TQ 64.so", "home/.vst/Other.so", "data/Mirvo TQ/Banks/Default.MirvoTQBank",
                             "data/Mirvo TQ/Main Settings Mirvo TQ.xml", "data/Shared/notes.txt",
                             "home/menu/Mirvo TQ/Mirvo TQ.desktop", "home/menu/Other.desktop" })
                ::close (::open ((root + "/" + f).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
            for (auto* f : { "data/Mirvo TQ/Process/App/engine", "data/Shared/Scanner/scanner", "data/Bridge/bridge",
                             "data/Mirvo TQ/Mirvo TQ 64", "data/Mirvo TQ/Banks/Mirvo TQ Uninstaller" })
                ::close (::open ((root + "/" + f).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0700));
            const std::pair<const char*, std::string> links[] = {
                { "data/Shared/out", "../../outside" }, { "data/Shared/prod", "../Mirvo TQ" }, { "data/Shared/top", ".." },
                { "data/Shared/loop", "loop" }, { "data/Mirvo TQ/up", ".." }, { "data/Mirvo TQ/abs", root + "/outside" },
                { "data/Mirvo TQ/Process/self", "." }, { "data/Mirvo TQ/Process/root", "/" }, { "data/Bridge/home", "../../home" },
                { "data/dangling", "nowhere" }, { "home/.vst3/Mirvo TQ 64.vst3/Contents/out", root + "/outside" },
                { "home/.vst/Mirvo TQ 64 link.so", "../.vst3" }, { "home/.vst3/Mirvo TQ 64.vst3/Contents/x86_64-linux/data", root + "/data" },
                { "datalink", "data" }, { "homelink", "home" }, { "data2/Mirvo TQ", "../outside" }, { "data2/Shared", "../data/Shared" },
                { "data2/Bridge", root + "/home" }, { "outside/up", root + "/data/Mirvo TQ" },
                { "data/Mirvo TQ/Process/App/Banks", "../../Banks" }, { "data/Shared/Banks", "../Mirvo TQ/Banks" },
            };
            for (const auto& [name, target] : links)
                if (::symlink (target.c_str(), (root + "/" + name).c_str()) != 0)
                    __builtin_trap();
        }

        ~Tree()
        {
            ::nftw (root.c_str(), [] (const char* p, const struct stat*, int type, struct FTW*)
                    { return type == FTW_DP ? ::rmdir (p) : ::unlink (p); },
                    16, FTW_DEPTH | FTW_PHYS);
        }

        void makeFolders (const std::string& relative) const
        {
            std::string path = root;
            size_t start = 0;
            while (start <= relative.size())
            {
                const auto end = relative.find ('/', start);
                path += "/" + relative.substr (start, end == std::string::npos ? std::string::npos : end - start);
                ::mkdir (path.c_str(), 0700);
                if (end == std::string::npos)
                    break;
                start = end + 1;
            }
        }

        std::string root;
    };

    struct Identity
    {
        dev_t dev = 0;
        ino_t ino = 0;
        bool operator== (const Identity& o) const { return dev == o.dev && ino == o.ino; }
    };

    bool identify (int fd, const char* name, int flags, Identity& out)
    {
        struct stat st {};
        if (::fstatat (fd, name, &st, flags) != 0)
            return false;
        out = { st.st_dev, st.st_ino };
        return true;
    }

    /** A folder as the kernel resolves it (every link followed); -1 when it cannot be opened. */
    int openFolder (const std::string& path)
    {
        return ::open (path.empty() ? "/" : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }

    /** The kernel's own walk: the folders from fd up to "/", fd's first. */
    std::vector<Identity> foldersUp (int fd)
    {
        std::vector<Identity> chain;
        Identity top;
        identify (AT_FDCWD, "/", 0, top);
        int current = ::dup (fd);
        for (int depth = 0; current >= 0 && depth < 256; ++depth)
        {
            Identity here;
            if (! identify (current, "", AT_EMPTY_PATH, here))
                break;
            chain.push_back (here);
            if (here == top)
                break;
            const int parent = ::openat (current, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
            ::close (current);
            current = parent;
        }
        if (current >= 0)
            ::close (current);
        return chain;
    }

    bool meets (const std::vector<Identity>& chain, const std::vector<Identity>& places)
    {
        for (const auto& folder : chain)
            for (const auto& place : places)
                if (folder == place)
                    return true;
        return false;
    }

    std::string folderOf (const std::string& path) { return path.substr (0, path.find_last_of ('/')); }
    std::string nameOf (const std::string& path)   { return path.substr (path.find_last_of ('/') + 1); }

    /** Where the kernel puts a path's last name: its folder (followed) and the name (not followed). */
    struct Placement
    {
        explicit Placement (const std::string& path) : folder (openFolder (folderOf (path))), name (nameOf (path)) {}
        ~Placement() { if (folder >= 0) ::close (folder); }
        int folder;
        std::string name;
    };

    const Tree tree;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const auto& root = tree.root;
    static const char* const dataFolders[] = { "/data", "/datalink", "/data2", "/data/Shared/top" };
    const std::string dataPath = root + dataFolders[data[0] % 4];
    const std::string home = root + ((data[0] & 4) != 0 ? "/homelink" : "/home");

    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (size_t i = 1; i < size && lines.size() < 8; ++i)
    {
        if (data[i] == 0xff)
        {
            lines.push_back (open ? line : std::string());
            line.clear();
            open = false;
            continue;
        }
        if (! open)
        {
            line = data[i] == 0xfe ? std::string() : root;
            open = true;
            if (data[i] == 0xfe)
                continue;
        }
        line += "/" + std::string (names[data[i] % numNames]);
    }
    if (open && lines.size() < 8)
        lines.push_back (line);
    if (lines.empty())
        return 0;

    MUninstallPlan plan;
    plan.productName = "Mirvo TQ";
    plan.dataPath = juce::String::fromUTF8 (dataPath.c_str()) + "/";
    for (const auto& l : lines)
        plan.lines.add (juce::String::fromUTF8 (l.c_str()));
    const juce::StringArray entries { juce::String::fromUTF8 ((home + "/.vst3/Mirvo TQ 64.vst3").c_str()),
                                      juce::String::fromUTF8 ((home + "/.vst/Mirvo TQ 64.so").c_str()),
                                      juce::String::fromUTF8 ((home + "/menu/Mirvo TQ").c_str()) };

    if (MPathGuard::check (plan, {}, entries).isNotEmpty())
        return 0;

    // The worker removes the lines as normalised.
    for (int i = 0; i < plan.lines.size(); ++i)
    {
        juce::String normalised;
        if (plan.lines[i].isNotEmpty() && ! MPathGuard::normalise (plan.lines[i], normalised))
            __builtin_trap();   // accepted, yet not a path the worker can use
        lines[(size_t) i] = normalised.toStdString();
    }

    // The places of the product as the kernel finds them.
    const int dataFd = openFolder (dataPath);
    if (dataFd < 0)
        __builtin_trap();   // accepted without a data folder
    Identity dataId, productId, processId, programsId;
    identify (dataFd, "", AT_EMPTY_PATH, dataId);
    // The product's folders below the data folder, none of them followed when a link.
    const auto folderBelow = [] (int fd, const char* name, Identity& id)
    {
        struct stat st {};
        return fd >= 0 && ::fstatat (fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR (st.st_mode)
            && identify (fd, name, AT_SYMLINK_NOFOLLOW, id);
    };
    const int productFd = folderBelow (dataFd, "Mirvo TQ", productId)
                              ? ::openat (dataFd, "Mirvo TQ", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
    const int processFd = folderBelow (productFd, "Process", processId)
                              ? ::openat (productFd, "Process", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
    const bool programsIsFolder = folderBelow (processFd, "App", programsId);
    const bool productIsFolder = productFd >= 0;
    for (const int fd : { productFd, processFd })
        if (fd >= 0)
            ::close (fd);

    std::vector<Identity> sharedIds;   // folders whose programs and plug-ins a listed file may be
    for (auto* shared : { "Shared", "Bridge" })
    {
        Identity id;
        if (folderBelow (dataFd, shared, id))
            sharedIds.push_back (id);
    }
    std::vector<Identity> entryIds;
    for (const auto& entry : entries)
    {
        Placement at (entry.toStdString());
        Identity id;
        if (at.folder >= 0 && identify (at.folder, at.name.c_str(), AT_SYMLINK_NOFOLLOW, id))
            entryIds.push_back (id);
    }
    ::close (dataFd);

    const auto insideEntry = [&] (const Placement& at)
    {
        Identity id;
        if (identify (at.folder, at.name.c_str(), AT_SYMLINK_NOFOLLOW, id) && meets ({ id }, entryIds))
            return true;
        return meets (foldersUp (at.folder), entryIds);
    };

    const auto insidePrograms = [&] (const Placement& at)
    {
        return programsIsFolder && meets (foldersUp (at.folder), { programsId });
    };

    // Line 0 goes whole (its last name not followed): the programs folder itself, or inside it.
    {
        Placement at (lines[0]);
        if (at.folder >= 0)
        {
            Identity folderId;
            identify (at.folder, "", AT_EMPTY_PATH, folderId);
            const bool isPrograms = productIsFolder && folderId == processId && at.name == "App";
            if (! isPrograms && ! insidePrograms (at))
                __builtin_trap();
        }
    }

    for (size_t i = 1; i < lines.size(); ++i)
    {
        if (lines[i].empty())
            continue;
        {
            Placement at (lines[i]);
            if (at.folder >= 0 && ! insidePrograms (at) && ! insideEntry (at))
            {
                Identity folderId;
                identify (at.folder, "", AT_EMPTY_PATH, folderId);
                const bool besidePrograms = productIsFolder && folderId == productId
                                         && (at.name == "Mirvo TQ 64" || at.name == "Mirvo TQ 32"
                                             || at.name == "Mirvo TQ Uninstaller");
                // In a shared folder only a program or a plug-in library: what the install copies there.
                struct stat st {};
                const bool found = ::fstatat (at.folder, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
                const bool plugInName = at.name.size() > 3 && at.name.compare (at.name.size() - 3, 3, ".so") == 0;
                const bool programOrPlugIn = ! found || S_ISLNK (st.st_mode)
                    || (S_ISREG (st.st_mode) && ((st.st_mode & 0111) != 0 || plugInName));
                if (! besidePrograms && ! (programOrPlugIn && meets (foldersUp (at.folder), sharedIds)))
                    __builtin_trap();
            }
        }
        // Every emptied folder the worker may remove on the way up stays inside too.
        for (auto folder = folderOf (lines[i]); ! folder.empty(); folder = folderOf (folder))
        {
            if (! MPathGuard::mayRemoveEmptyFolder (plan, entries, juce::String::fromUTF8 (folder.c_str())))
                break;
            Placement at (folder);
            struct stat st {};
            if (at.folder < 0 || ::fstatat (at.folder, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISDIR (st.st_mode))
                continue;   // rmdir meets no folder there
            Identity folderId;
            identify (at.folder, "", AT_EMPTY_PATH, folderId);
            const bool inData = meets (foldersUp (at.folder), { dataId });
            if (! inData && ! insideEntry (at))
                __builtin_trap();
        }
    }
    return 0;
}

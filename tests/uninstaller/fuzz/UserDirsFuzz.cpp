// user-dirs.dirs is the user's own file: any text must parse without harm.
#include "uninstaller/MProtectedFolders.h"
#include "uninstaller/MUtf8Text.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = MUtf8Text::decode (reinterpret_cast<const char*> (data), size);
    for (const auto& folder : MProtectedFolders::parseUserDirs (text, "/home/u"))
        if (! folder.startsWithChar ('/'))
            __builtin_trap();
    return 0;
}

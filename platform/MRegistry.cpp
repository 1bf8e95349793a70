#include "MRegistry.h"
#include "MXmlReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The file: <REGISTRY><KEY path="Software\Mirvo\Mirvo Engine"><VALUE name="Data Path" type="string"
// data="..."/></KEY></REGISTRY>. Value types are "string" and "dword"; the data sits in an attribute, which
// keeps every character (text elements lose white space). Key paths and value names compare without case,
// as in the registry.
namespace
{
    const juce::Identifier rootTag ("REGISTRY"), keyTag ("KEY"), valueTag ("VALUE");
    const juce::Identifier pathAttr ("path"), nameAttr ("name"), typeAttr ("type"), dataAttr ("data");
    const char* const stringType = "string";
    const char* const dwordType = "dword";

    juce::String normaliseKey (const juce::String& keyPath)
    {
        return keyPath.trimCharactersAtStart ("\\").trimCharactersAtEnd ("\\");
    }

    /** The file's root element; nullptr when it is missing or refused (a refused one is reported). */
    std::unique_ptr<juce::XmlElement> load (const juce::File& file)
    {
        auto read = MXmlReader::readFile (file, { MFileReader::registryMaxBytes }, rootTag.toString());
        if (read.problem.isNotEmpty())
            MFileReader::report (read.problem);
        return std::move (read.element);
    }

    juce::XmlElement* findKey (juce::XmlElement& root, const juce::String& keyPath)
    {
        for (auto* key : root.getChildWithTagNameIterator (keyTag))
            if (key->getStringAttribute (pathAttr).equalsIgnoreCase (keyPath))
                return key;
        return nullptr;
    }

    juce::XmlElement* findValue (juce::XmlElement& key, const juce::String& valueName)
    {
        for (auto* value : key.getChildWithTagNameIterator (valueTag))
            if (value->getStringAttribute (nameAttr).equalsIgnoreCase (valueName))
                return value;
        return nullptr;
    }

    /** The value element as it is in the file now, or nullptr. Keeps the parsed file alive in holder. */
    juce::XmlElement* readValue (std::unique_ptr<juce::XmlElement>& holder,
                                 const juce::String& keyPath, const juce::String& valueName)
    {
        holder = load (MRegistry::getFile());
        if (holder == nullptr)
            return nullptr;
        auto* key = findKey (*holder, normaliseKey (keyPath));
        return key != nullptr ? findValue (*key, valueName) : nullptr;
    }

    /** flock on "<file>.lock": serialises writers across processes and threads (each holds its own open
        file description), while readers rely on the rename being atomic. */
    class WriteLock
    {
    public:
        explicit WriteLock (const juce::File& file)
        {
            const auto lockPath = file.getFullPathName() + ".lock";
            fd = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd >= 0)
                while (flock (fd, LOCK_EX) != 0)
                    if (errno != EINTR) { ::close (fd); fd = -1; break; }
        }

        ~WriteLock()
        {
            if (fd >= 0)
                ::close (fd);   // releases the lock
        }

        bool isLocked() const noexcept { return fd >= 0; }

    private:
        int fd = -1;
        JUCE_DECLARE_NON_COPYABLE (WriteLock)
    };

    /** Re-reads the file under the lock, lets edit change it and writes it back through a temporary file
        in the same folder and a rename, so a reader sees the old or the new file, never half of one.
        edit returns false when nothing changed. */
    template <typename Edit>
    bool modify (Edit&& edit)
    {
        const auto file = MRegistry::getFile();
        const auto folder = file.getParentDirectory();
        // Another writer may create the folder at the same moment, which fails our mkdir.
        if (! folder.createDirectory() && ! folder.isDirectory())
            return false;

        WriteLock lock (file);
        if (! lock.isLocked())
            return false;

        auto root = load (file);
        if (root == nullptr)
            root = std::make_unique<juce::XmlElement> (rootTag);

        if (! edit (*root))
            return true;

        juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
        return root->writeTo (temp.getFile()) && temp.overwriteTargetFileWithTemporary();
    }

    bool setValue (const juce::String& keyPath, const juce::String& valueName,
                   const juce::String& type, const juce::String& text)
    {
        const auto path = normaliseKey (keyPath);
        if (path.isEmpty())
            return false;

        return modify ([&] (juce::XmlElement& root)
        {
            auto* key = findKey (root, path);
            if (key == nullptr)
            {
                key = root.createNewChildElement (keyTag);
                key->setAttribute (pathAttr, path);
            }
            auto* value = findValue (*key, valueName);
            if (value == nullptr)
            {
                value = key->createNewChildElement (valueTag);
                value->setAttribute (nameAttr, valueName);
            }
            value->setAttribute (typeAttr, type);
            value->setAttribute (dataAttr, text);
            return true;
        });
    }
}

juce::File MRegistry::getFile()
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto explicitFile = juce::SystemStats::getEnvironmentVariable ("MIRVO_REGISTRY_FILE", {});
    if (explicitFile.isNotEmpty())
        return cwd.getChildFile (explicitFile);

    auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    if (! configHome.startsWithChar ('/'))
        configHome = juce::SystemStats::getEnvironmentVariable ("HOME", {}) + "/.config";
    return cwd.getChildFile (configHome).getChildFile ("Mirvo").getChildFile ("registry.xml");
}

bool MRegistry::valueExists (const juce::String& keyPath, const juce::String& valueName)
{
    std::unique_ptr<juce::XmlElement> holder;
    return readValue (holder, keyPath, valueName) != nullptr;
}

juce::String MRegistry::getString (const juce::String& keyPath, const juce::String& valueName,
                                   const juce::String& defaultValue)
{
    std::unique_ptr<juce::XmlElement> holder;
    auto* value = readValue (holder, keyPath, valueName);
    return value != nullptr ? value->getStringAttribute (dataAttr) : defaultValue;
}

int MRegistry::getInt (const juce::String& keyPath, const juce::String& valueName, int defaultValue)
{
    std::unique_ptr<juce::XmlElement> holder;
    auto* value = readValue (holder, keyPath, valueName);
    if (value == nullptr || value->getStringAttribute (typeAttr) != dwordType)
        return defaultValue;
    return value->getStringAttribute (dataAttr).trim().getIntValue();
}

bool MRegistry::setString (const juce::String& keyPath, const juce::String& valueName, const juce::String& value)
{
    return setValue (keyPath, valueName, stringType, value);
}

bool MRegistry::setInt (const juce::String& keyPath, const juce::String& valueName, int value)
{
    return setValue (keyPath, valueName, dwordType, juce::String (value));
}

bool MRegistry::deleteValue (const juce::String& keyPath, const juce::String& valueName)
{
    const auto path = normaliseKey (keyPath);
    return modify ([&] (juce::XmlElement& root)
    {
        auto* key = findKey (root, path);
        auto* value = key != nullptr ? findValue (*key, valueName) : nullptr;
        if (value == nullptr)
            return false;
        key->removeChildElement (value, true);
        if (key->getNumChildElements() == 0)
            root.removeChildElement (key, true);
        return true;
    });
}

bool MRegistry::deleteKey (const juce::String& keyPath)
{
    const auto path = normaliseKey (keyPath);
    if (path.isEmpty())
        return false;

    return modify ([&] (juce::XmlElement& root)
    {
        const auto below = path + "\\";
        juce::Array<juce::XmlElement*> doomed;
        for (auto* key : root.getChildWithTagNameIterator (keyTag))
        {
            const auto keyName = key->getStringAttribute (pathAttr);
            if (keyName.equalsIgnoreCase (path) || keyName.startsWithIgnoreCase (below))
                doomed.add (key);
        }
        for (auto* key : doomed)
            root.removeChildElement (key, true);
        return ! doomed.isEmpty();
    });
}

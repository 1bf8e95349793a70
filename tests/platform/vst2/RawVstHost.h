// A minimal VST2 host for tests: loads a library with dlopen, creates the effect through its entry point
// and talks to it through the AEffect record alone, as any host would. It records what the effect asks of
// the host (automation, display updates) and answers the sample rate and block size it is given.
#pragma once

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

class RawVstHost
{
public:
    struct HostCall
    {
        int opcode;
        int index;
        VstIntPtr value;
        float opt;
    };

    using EntryPoint = AEffect* (*) (audioMasterCallback);

    explicit RawVstHost (const std::string& path, double rate = 44100.0, int block = 512)
        : sampleRate (rate), blockSize (block)
    {
        library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
        {
            error = dlerror();
            return;
        }
        pluginMain = reinterpret_cast<EntryPoint> (dlsym (library, "VSTPluginMain"));
        oldMain = reinterpret_cast<EntryPoint> (dlsym (library, "main"));
        if (pluginMain == nullptr)
            return;
        current() = this;
        effect = pluginMain (&RawVstHost::callback);
        if (effect != nullptr)
            effect->resvd1 = reinterpret_cast<VstIntPtr> (this); // the host's own field
    }

    ~RawVstHost()
    {
        close();
        if (library != nullptr)
            dlclose (library);
    }

    RawVstHost (const RawVstHost&) = delete;
    RawVstHost& operator= (const RawVstHost&) = delete;

    // For a fixture's SetUp: ASSERT_TRUE (host.loaded()).
    ::testing::AssertionResult loaded() const
    {
        if (library == nullptr)
            return ::testing::AssertionFailure() << "dlopen: " << error;
        if (effect == nullptr)
            return ::testing::AssertionFailure() << "the entry point answered no effect";
        return ::testing::AssertionSuccess();
    }

    // The effect's answer to effClose (0 when there was no effect).
    VstIntPtr close()
    {
        VstIntPtr answer = 0;
        if (effect != nullptr)
            answer = effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
        effect = nullptr;
        return answer;
    }

    VstIntPtr dispatch (int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    // A text opcode answered into a buffer pre-filled with a sentinel, so writes past the limit show.
    std::string text (int opcode, int index = 0, size_t limit = 8, bool* overran = nullptr)
    {
        char buffer[512];
        for (auto& c : buffer)
            c = '\x7f';
        dispatch (opcode, index, 0, buffer, 0.0f);
        size_t used = 0;
        while (used < sizeof (buffer) && buffer[used] != '\x7f')
            ++used;
        if (overran != nullptr)
            *overran = used > limit + 1;
        buffer[sizeof (buffer) - 1] = 0;
        return std::string (buffer);
    }

    void process (std::vector<float>& left, std::vector<float>& right)
    {
        float* channels[2] = { left.data(), right.data() };
        effect->processReplacing (effect, channels, channels, (int) left.size());
    }

    void* library = nullptr;
    EntryPoint pluginMain = nullptr;
    EntryPoint oldMain = nullptr;
    AEffect* effect = nullptr;
    std::string error;
    double sampleRate;
    int blockSize;
    std::vector<HostCall> calls;

private:
    static RawVstHost*& current()
    {
        static RawVstHost* host = nullptr;
        return host;
    }

    static VstIntPtr callback (AEffect* e, int opcode, int index, VstIntPtr value, void* ptr, float opt)
    {
        RawVstHost* host = (e != nullptr && e->resvd1 != 0) ? reinterpret_cast<RawVstHost*> (e->resvd1) : current();
        if (host == nullptr)
            return 0;
        host->calls.push_back ({ opcode, index, value, opt });
        switch (opcode)
        {
            case audioMasterVersion:       return 2400;
            case audioMasterGetSampleRate: return (VstIntPtr) host->sampleRate;
            case audioMasterGetBlockSize:  return host->blockSize;
            default:                       return 0;
        }
    }
};

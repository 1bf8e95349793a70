// A VST2 test plug-in that crashes as soon as a host creates it.
#include <csignal>

extern "C" __attribute__ ((visibility ("default"))) void* VSTPluginMain (void*)
{
    std::raise (SIGSEGV);
    return nullptr;
}

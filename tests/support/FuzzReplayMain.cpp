// Replay driver for fuzz targets in the ordinary build: runs every seed file given (files or folders), then a
// fixed number of deterministic mutations of them (bit flips, byte changes, cuts, repeats), so a reader meets both
// its regression inputs and near-misses on every test run. A crash or sanitizer report fails the test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace
{
using Bytes = std::vector<uint8_t>;

void collect (const std::string& path, std::vector<Bytes>& out)
{
    struct stat st {};
    if (::stat (path.c_str(), &st) != 0)
        return;
    if (S_ISDIR (st.st_mode))
    {
        std::vector<std::string> names;
        if (DIR* d = ::opendir (path.c_str()))
        {
            while (auto* e = ::readdir (d))
                if (e->d_name[0] != '.')
                    names.emplace_back (e->d_name);
            ::closedir (d);
        }
        std::sort (names.begin(), names.end());
        for (auto& n : names)
            collect (path + "/" + n, out);
    }
    else if (S_ISREG (st.st_mode))
    {
        std::ifstream in (path, std::ios::binary);
        out.emplace_back (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    }
}

void run (const Bytes& b)
{
    // A copy of exactly the input's size, so reads past the end are caught.
    auto* copy = static_cast<uint8_t*> (std::malloc (b.empty() ? 1 : b.size()));
    if (! b.empty())
        std::memcpy (copy, b.data(), b.size());
    LLVMFuzzerTestOneInput (copy, b.size());
    std::free (copy);
}

Bytes mutate (Bytes b, std::mt19937& rng)
{
    const int edits = 1 + (int) (rng() % 4);
    for (int i = 0; i < edits; ++i)
    {
        switch (rng() % 6)
        {
            case 0: if (! b.empty()) b[rng() % b.size()] ^= (uint8_t) (1u << (rng() % 8)); break;
            case 1: if (! b.empty()) b[rng() % b.size()] = (uint8_t) rng(); break;
            case 2: if (! b.empty()) b.resize (rng() % b.size()); break;
            case 3: b.insert (b.begin() + (long) (b.empty() ? 0 : rng() % b.size()), (uint8_t) rng()); break;
            case 4:
            {
                const uint8_t extremes[] = { 0x00, 0x7f, 0x80, 0xff };
                if (! b.empty())
                    b[rng() % b.size()] = extremes[rng() % 4];
                break;
            }
            default:
                if (! b.empty() && b.size() < 65536)
                {
                    auto from = rng() % b.size();
                    auto len = std::min<size_t> (b.size() - from, 1 + rng() % 16);
                    Bytes piece (b.begin() + (long) from, b.begin() + (long) (from + len));
                    b.insert (b.begin() + (long) (rng() % b.size()), piece.begin(), piece.end());
                }
                break;
        }
    }
    return b;
}
} // namespace

int main (int argc, char** argv)
{
    long runs = 0;
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp (argv[i], "--runs=", 7) == 0)
            runs = std::strtol (argv[i] + 7, nullptr, 10);
        else
            collect (argv[i], seeds);
    }
    if (seeds.empty())
        seeds.emplace_back();
    for (auto& s : seeds)
        run (s);
    std::mt19937 rng (12345);
    for (long i = 0; i < runs; ++i)
        run (mutate (seeds[(size_t) i % seeds.size()], rng));
    std::printf ("%zu seeds, %ld mutations: no fault\n", seeds.size(), runs);
    return 0;
}

#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace BenchData {

// Objects kept by their type: each made on first use and kept until all go
// together, the newest first (an object made while another is being made
// goes before it).
class KeptByType {
public:
    KeptByType() = default;
    KeptByType(const KeptByType&) = delete;
    KeptByType& operator=(const KeptByType&) = delete;
    ~KeptByType() { Clear(); }

    template <class Kept>
    Kept& Get()
    {
        for (const Entry& entry : m_entries) {
            if (entry.type == typeid(Kept))
                return *static_cast<Kept*>(entry.object.get());
        }
        auto made = std::make_unique<Kept>();
        Kept& kept = *made;
        m_entries.push_back(Entry{typeid(Kept), Owned(made.release(), [](void* object) {
                                      delete static_cast<Kept*>(object);
                                  })});
        return kept;
    }
    template <class Kept>
    bool HoldsOnly() const
    {
        return m_entries.size() == 1 && m_entries.front().type == typeid(Kept);
    }
    void Clear()
    {
        while (!m_entries.empty())
            m_entries.pop_back();
    }

private:
    using Owned = std::unique_ptr<void, void (*)(void*)>;
    struct Entry {
        std::type_index type;
        Owned object;
    };
    std::vector<Entry> m_entries;
};

// The worlds of a benchmark program: what a benchmark runs in, the libraries
// it starts and what it makes over them. The libraries exist once per
// process, so one world is kept at a time: from the first benchmark that asks
// for it (repetitions and the benchmarks after it that ask too use it again)
// to the first that asks for another, before which it goes, its libraries
// with it. The program's entry lets the last one go before it returns.
inline KeptByType& Worlds()
{
    static KeptByType worlds;
    return worlds;
}

// For a benchmark that makes libraries of its own for a while: the kept
// world goes first, so that the two never meet.
inline void LetTheWorldGo()
{
    Worlds().Clear();
}

template <class World>
World& TheWorld()
{
    KeptByType& worlds = Worlds();
    if (!worlds.HoldsOnly<World>())
        worlds.Clear();
    return worlds.Get<World>();
}

}  // namespace BenchData

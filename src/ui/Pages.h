#pragma once

// The pages of the main window's content container 选择夹1, each at its index there. The order is
// the container's own, not the navigation's: the navigation table says which button opens which.
enum class Page {
    Home = 0,
    Console = 1,
    LaunchSettings = 2,
    Files = 3,
    Plugins = 4,
    Mods = 5,
    Properties = 6,
    Tasks = 7,
    CoreCatalogue = 8,
    Downloads = 9,
    Players = 10,
    PluginCatalogue = 11,
    ModCatalogue = 12,
    LanguageCatalogue = 13,
};

inline constexpr int PageCount = 14;

inline constexpr int pageIndex(Page page)
{
    return static_cast<int>(page);
}

#pragma once
// theLocalizer: the run's string table, a scene component kept across scene
// loads. Maps text keys ("MB_OK") to display strings read from the tag-format resource
// "Text/Eng/Menu". Created by the boot sequence through
// Initialize(); the message box reads its button labels from it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <any>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Pz {

struct LocalizerTemp {
    std::string m_tag;
    std::string m_text;
};

class theLocalizer : public eng::Behaviour {
public:
    static constexpr const char* MENU_TABLE = "Text/Eng/Menu";

    // The one instance; none at start, and none again once it is destroyed.
    static inline eng::Ref<theLocalizer> I;
    static inline bool m_bUseDictionary = true; // which of the two tables is used

    static bool UseDictionary() { return m_bUseDictionary; }
    static void SetUseDictionary(bool value) { m_bUseDictionary = value; }

    std::map<std::string, std::string, std::less<>> m_dTags; // the table when m_bUseDictionary
    std::unordered_map<std::string, std::any> m_hTags;       // the table otherwise (values are strings)
    std::vector<LocalizerTemp> m_tempList;                   // pairs collected by Add(.., true)

    // Creates a scene object "theLocalizer" carrying the component, unless I exists.
    static void Initialize();

    // Reads the tag lines of the resource's outermost directory: key = line name,
    // text = first argument ("" without one). Stored with AddText, or collected in
    // m_tempList when bCollect. False on a load error or a file without lines.
    bool Add(std::string_view sFileName, bool bCollect);
    // Stores the text under the key (a later text replaces an earlier one); each
    // backslash-n pair in the text becomes a line break.
    void AddText(std::string_view sTag, std::string_view sText);
    // The text stored under the key (compared with case), or "" when there is none.
    std::string GetText(std::string_view sTag) const;

    // The first instance becomes I, fills the table from MENU_TABLE and survives scene
    // loads; a later one destroys its own object.
    void Awake() override;
    void OnDestroy() override;
};

} // namespace Pz

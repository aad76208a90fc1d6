/*
 * Holds display texts by key and answers lookups. Initialize creates the object, Awake claims the
 * shared instance and loads the menu file through Add, and Add hands each line to AddText or to
 * m_tempList. AddText and GetText both choose their table by m_bUseDictionary, so texts stored
 * before the flag changes are not found until it changes back.
 */
#include "text/theLocalizer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "text/TagFile.h"

ENG_REGISTER_COMPONENT(Pz::theLocalizer)

namespace Pz {

void theLocalizer::Initialize()
{
    if (I)
        return;
    eng::GameObject::Create("theLocalizer")->AddComponent<theLocalizer>();
}

void theLocalizer::Awake()
{
    if (I && I.Get() != this) {
        eng::Destroy(&gameObject());
        return;
    }
    I = this;
    if (!Add(MENU_TABLE, false))
        eng::Log::Warning(std::string("theLocalizer: no texts read from ") + MENU_TABLE);
    eng::DontDestroyOnLoad(&gameObject());
}

void theLocalizer::OnDestroy()
{
    // A duplicate destroyed by Awake also ends up here and must not clear the first instance.
    if (I.Get() == this)
        I = nullptr;
}

bool theLocalizer::Add(std::string_view sFileName, bool bCollect)
{
    TagFile file;
    // AssetLoad returns true on error, the reverse of Add's own result.
    if (file.AssetLoad(sFileName, false, false))
        return false;
    std::string text;
    for (const auto& line : file.m_root.m_lines) {
        line->GetArgString(0, text); // no argument: the empty string
        if (bCollect)
            m_tempList.push_back(LocalizerTemp{line->m_name, text});
        else
            AddText(line->m_name, text);
    }
    return !file.m_root.m_lines.empty();
}

void theLocalizer::AddText(std::string_view sTag, std::string_view sText)
{
    std::string text;
    text.reserve(sText.size());
    for (size_t i = 0; i < sText.size(); ++i) {
        // A backslash before another character, or at the very end, is kept as it is.
        if (sText[i] == '\\' && i + 1 < sText.size() && sText[i + 1] == 'n') {
            text += '\n'; // the platform's line separator
            ++i;
        } else {
            text += sText[i];
        }
    }
    if (m_bUseDictionary)
        m_dTags.insert_or_assign(std::string(sTag), std::move(text));
    else
        m_hTags.insert_or_assign(std::string(sTag), std::any(std::move(text)));
}

std::string theLocalizer::GetText(std::string_view sTag) const
{
    if (m_bUseDictionary) {
        const auto it = m_dTags.find(sTag);
        return it != m_dTags.end() ? it->second : std::string();
    }
    // This map has no lookup by view, so the key is copied; m_dTags compares views directly
    // through std::less<>.
    const auto it = m_hTags.find(std::string(sTag));
    if (it == m_hTags.end())
        return std::string();
    // The pointer form of any_cast gives null instead of throwing when the entry holds another
    // type.
    const std::string* text = std::any_cast<std::string>(&it->second);
    return text ? *text : std::string();
}

} // namespace Pz

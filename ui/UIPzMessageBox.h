#pragma once
// UIPzMessageBox: the modal message page: a title, a message and up to three answer
// buttons. The primary button keeps its label from the page data; the secondary and
// tertiary ones take the localised label of their answer. The pressed answer goes to
// the page that opened the box (OnMessageReceiver) with the caller's id.
#include "ui/UIPage.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {
class RectTransform;
class TextGraphic;
} // namespace eng

// Answer codes; INVALID also marks an unused button.
enum class MB : int32_t {
    INVALID = -1,
    YES = 0,
    NO = 1,
    OK = 2,
    CANCEL = 3,
    QUIT = 4,
    CONTINUE = 5,
    RETRY = 6,
    LATER = 7,
    RATE = 8,
    WATCH = 9,
    COUNT = 10,
};

// "YES", "NO", ...; "INVALID" for INVALID and for values outside the answers.
const char* MBName(MB code);

class UIPzMessageBox : public UIPage {
public:
    static constexpr const char* PRIMARY_BUTTON = "PrimaryButton";
    static constexpr const char* SECONDARY_BUTTON = "SecondaryButton";
    static constexpr const char* TERTIARY_BUTTON = "TertiaryButton";

    // Localisation key of each answer, indexed by MB.
    static constexpr std::array<const char*, static_cast<size_t>(MB::COUNT)> l_szMBText = {
        "MB_YES", "MB_NO", "MB_OK", "MB_CANCEL", "MB_QUIT", "MB_CONTINUE", "MB_RETRY", "MB_LATER", "MB_RATE", "MB_WATCH"};

    static inline eng::Ref<UIPzMessageBox> instance;

    eng::Ref<eng::RectTransform> m_primaryButton;
    eng::Ref<eng::RectTransform> m_secondaryButton;
    eng::Ref<eng::RectTransform> m_tertiaryButton;
    eng::Ref<eng::TextGraphic> m_titleText;
    eng::Ref<eng::TextGraphic> m_messageText;
    eng::Ref<eng::TextGraphic> m_secondaryText;
    eng::Ref<eng::TextGraphic> m_tertiaryText;
    eng::Ref<UIPage> m_receiver;
    std::string m_sReceiverID;
    MB m_primary = MB::INVALID;
    MB m_secondary = MB::INVALID;
    MB m_terriary = MB::INVALID;
    std::string m_sHeader;
    std::string m_sMessage;
    glm::vec3 m_vSecondaryOrgPos{0.0f}; // home anchored positions
    glm::vec3 m_vTertiaryOrgPos{0.0f};

    void Reflect(eng::Fields& f) override;
    void Awake() override;
    void OnDestroy() override;
    void SetUp(bool editor) override;
    void Update() override;

    // Opens the box above every page.
    void ShowMessage(const std::string& sHeader, const std::string& sMessage, MB primary, MB secondary, MB tertirary,
                     UIPage* receiver, const std::string& sID);
    void OnButtonClicked(eng::Button& button) override;

    void SetTitleText(const std::string& s);
    void SetMessageText(const std::string& s);
    void SetSecondaryText(const std::string& s);
    void SetTertiaryTextTMP(const std::string& s);

    // Texts, labels and button placement from the stored arguments.
    void UpdateBox();

    static bool IsAnswer(MB code) { return code >= MB::YES && code < MB::COUNT; }

private:
    // Which buttons show and where: a single secondary or tertiary answer is centred.
    void PlaceButtons();
};

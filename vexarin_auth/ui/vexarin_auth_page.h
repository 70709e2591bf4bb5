#pragma once

#include "vexarin_kit/session/vexarin_auth_config.h"
#include "vexarin_kit/ui/vexarin_back_button.h"

#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;
class VexarinAccountsMark;
class VexarinAppMarkHeader;
class VexarinAuthLocalizations;
class VexarinAuthScope;
struct VexarinAuthTheme;
class VexarinPreLoginScaffold;

// The card frame of every account page, inside the pre-login frame (at most 420 wide, centred,
// scrolling), on a raised card in the house shape with cut 14. From top to bottom:
//   1. a header row: a back button ("vexarin-auth-back") when the page lies above the first page
//      of its navigator, else an empty space of the same height (40); "Vexarin Accounts" at its end;
//   2. with showMark: the product's mark (the configuration's `mark`) on a tile of the primary
//      colour, 56 in size;
//   3. the title, centred, in the small headline style;
//   4. the subtitle when there is one, centred, in the medium body style, muted;
//   5. the page's content, stretched to the card's width: add it with addContent().
// The back button pops the page's navigator. The screens of the account flow derive from it.
// Tab and Shift+Tab go through the page's controls as the window's focus chain has them, on to the
// host's controls around the flow (the note under the form) and back; a page hidden below is skipped.
class VexarinAuthPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int headerHeight = 40;
    static constexpr int cardCut = 14;
    static constexpr int cardPadding = 24;
    static constexpr int markTileSize = 56;

    // Config, texts and theme from the scope.
    VexarinAuthPage(const VexarinAuthScope &scope, const QString &title, std::optional<QString> subtitle,
                    bool showMark, QWidget *parent = nullptr);
    // For a page that stands without a scope.
    VexarinAuthPage(const VexarinAuthConfig &config, const VexarinAuthLocalizations &texts,
                    const VexarinAuthTheme &theme, const QString &title, std::optional<QString> subtitle,
                    bool showMark, QWidget *parent = nullptr);

    void addContent(QWidget *child);
    QVBoxLayout *contentLayout() const { return m_content; }

    void setTitle(const QString &title);
    void setSubtitle(std::optional<QString> subtitle);
    QString title() const;
    std::optional<QString> subtitle() const;

    QWidget *card() const { return m_card; }
    VexarinBackButton *backButton() const { return m_back; }
    QWidget *headerSpacer() const { return m_spacer; }
    VexarinAccountsMark *accountsMark() const { return m_accounts; }
    VexarinAppMarkHeader *markHeader() const { return m_markHeader; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    VexarinPreLoginScaffold *scaffold() const { return m_scaffold; }

    // Whether the back button shows: the page is (on) the top page of a navigator with a page below.
    bool canGoBack() const;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateBack();
    void applyTheme();

    QWidget *m_card;
    VexarinBackButton *m_back;
    QWidget *m_spacer;
    VexarinAccountsMark *m_accounts;
    VexarinAppMarkHeader *m_markHeader = nullptr;
    QLabel *m_title;
    QLabel *m_subtitle;
    QVBoxLayout *m_content;
    VexarinPreLoginScaffold *m_scaffold;
};

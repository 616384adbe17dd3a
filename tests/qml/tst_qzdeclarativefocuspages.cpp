// Focus pages and dynamic pages: the focus handed to the reset focus item on
// every push and focus-in, content blocks that find their page, and content
// loaded from its own file only when the page is shown.

#include "qmltestview.h"
#include "qzdeclarativeapage.h"
#include "qzdeclarativeapagecontent.h"
#include "qzdeclarativedynamicpage.h"
#include "qzdeclarativepagestack.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace {

// The pages differ in what settles their reset focus item: first names one, twoFocused leaves it
// to its children's focus flags, and withContent holds a content block that names its own. Ten
// plain items stand between deepContent and deepPage, which makes the page the eleventh parent up.
const QByteArray focusQml = R"(
import QtQuick 2.0
import Zarvel 1.0
Item {
    width: 200; height: 200
    PageStack {
        id: stack; objectName: "stack"; anchors.fill: parent; pushOnInit: first
        APage { id: first; objectName: "first"; anchors.fill: parent; resetFocusItem: second
            TextInput { objectName: "firstA"; width: 50; height: 20 }
            TextInput { id: second; objectName: "firstB"; width: 50; height: 20; y: 20 } }
        APage { objectName: "twoFocused"; anchors.fill: parent
            TextInput { objectName: "twoA"; width: 50; height: 20; focus: true }
            TextInput { objectName: "twoB"; width: 50; height: 20; y: 20; focus: true } }
        APage { id: withContent; objectName: "withContent"; anchors.fill: parent
            APageContent { id: content; objectName: "content"; anchors.fill: parent; visible: true; focus: true
                resetFocusItem: contentInput
                TextInput { id: contentInput; objectName: "contentInput"; width: 50; height: 20 } } }
        APage { id: otherPage; objectName: "otherPage"; anchors.fill: parent }
        APage { objectName: "deepPage"
            Item { Item { Item { Item { Item { Item { Item { Item { Item { Item {
                APageContent { objectName: "deepContent" } } } } } } } } } } } }
    }
}
)";

// The keys go to the window, not to an item, so the text lands in whatever input has the active
// focus. toLatin1() turns a character outside Latin-1 into 0, so the texts passed in must stay
// within that range.
void typeText(QWindow *window, const QString &text)
{
    for (QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// The text is read through the property system because the C++ class behind TextInput is not part
// of Qt Quick's public API. An item without a text property gives an empty string.
QString typed(QQuickItem *input)
{
    return input->property("text").toString();
}

} // namespace

// Every test loads a view of its own, and the items it looks up belong to that view, so no pointer
// to them may be kept past cleanup().
class tst_QZDeclarativeFocusPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void focusGoesToResetItem();
    void laterFocusedChildIsChosen();
    void contentFindsItsPage();
    void contentMovedToAnotherPage();
    void dynamicPageLoadsWhenShown();
    void dynamicPageNewSource();
    void dynamicPageWrongRoot();
    void dynamicPageBrokenFile();

private:
    // Returns the result instead of checking it here, because a failing QVERIFY leaves just the
    // function it stands in; the tests wrap the call in their own QVERIFY. The text is loaded
    // under a URL ending in inline.qml, which gives relative names such as "dynamiccontentred.qml"
    // a base.
    bool load(const QByteArray &qml)
    {
        m_view = std::make_unique<QmlTestView>();
        const bool ok = m_view->loadText(qml, QmlTestView::dataUrl(QStringLiteral("inline.qml")));
        if (!ok)
            qWarning().noquote() << m_view->errors();
        return ok;
    }
    // Looks an item up by objectName, not by QML id. The result is null when nothing of that name
    // exists, which dynamicPageLoadsWhenShown() uses to show that the content has not been made
    // yet.
    template<typename T = QQuickItem>
    T *item(const char *name) const
    {
        return m_view->find<T>(QString::fromLatin1(name));
    }

    std::unique_ptr<QmlTestView> m_view;
};

void tst_QZDeclarativeFocusPages::cleanup()
{
    // The grab needs a living view, so it is saved before the reset. Qt Test calls cleanup() after
    // a failed test too, which is when the picture is wanted.
    if (m_view)
        m_view->saveGrabIfFailed();
    m_view.reset();
}

void tst_QZDeclarativeFocusPages::focusGoesToResetItem()
{
    QVERIFY(load(focusQml));
    auto *first = item<QZDeclarativeAPage>("first");
    QCOMPARE(first->getResetFocusItem(), item("firstB"));
    // No test code has pushed a page so far: pushOnInit alone has to bring the focus down to the
    // reset item.
    QVERIFY(item("firstB")->hasActiveFocus());
    typeText(m_view->view(), QStringLiteral("ab"));
    QCOMPARE(typed(item("firstB")), QStringLiteral("ab"));

    // The focus moves away within the page; a page pushed and popped above
    // it gives the page the focus back, which hands it to the reset item.
    item("firstA")->forceActiveFocus();
    // Makes sure the focus really left firstB, or the check after the pop would pass without
    // anything having been handed back.
    QVERIFY(item("firstA")->hasActiveFocus());
    item<QZDeclarativeAPage>("otherPage")->push();
    item<QZDeclarativeAPage>("otherPage")->pop();
    QVERIFY(item("firstB")->hasActiveFocus());
    QTest::keyClick(m_view->view(), Qt::Key_C);
    // firstB still holds "ab" from the first round, so one more key gives "abc". An empty firstA
    // shows that the key did not go to the item focused before the push.
    QCOMPARE(typed(item("firstB")), QStringLiteral("abc"));
    QCOMPARE(typed(item("firstA")), QString());
}

void tst_QZDeclarativeFocusPages::laterFocusedChildIsChosen()
{
    QVERIFY(load(focusQml));
    // Qt Quick leaves one child of a focus scope with the focus; that one is chosen.
    auto *page = item<QZDeclarativeAPage>("twoFocused");
    // Asked before the push, so the choice must already stand while the page is hidden.
    QQuickItem *chosen = page->getResetFocusItem();
    QVERIFY(chosen == item("twoA") || chosen == item("twoB"));
    // hasFocus() is the flag inside the page's own focus scope and can be true on a hidden page.
    // hasActiveFocus() needs the whole chain up to the window, so it is checked after the push.
    QVERIFY(chosen->hasFocus());
    page->push();
    QVERIFY(chosen->hasActiveFocus());
    QTest::keyClick(m_view->view(), Qt::Key_X);
    QCOMPARE(typed(chosen), QStringLiteral("x"));
}

void tst_QZDeclarativeFocusPages::contentFindsItsPage()
{
    QVERIFY(load(focusQml));
    auto *content = item<QZDeclarativeAPageContent>("content");
    QCOMPARE(content->getPage(), item<QZDeclarativePage>("withContent"));
    item<QZDeclarativeAPage>("withContent")->push();
    // Neither the page nor contentInput asks for this focus: the page passes it to the content
    // block, which has focus: true, and the block passes it on to its own resetFocusItem.
    QVERIFY(item("contentInput")->hasActiveFocus());
    QTest::keyClick(m_view->view(), Qt::Key_Q);
    QCOMPARE(typed(item("contentInput")), QStringLiteral("q"));
    // More than ten levels below its page, content finds none.
    QCOMPARE(item<QZDeclarativeAPageContent>("deepContent")->getPage(), nullptr);
}

void tst_QZDeclarativeFocusPages::contentMovedToAnotherPage()
{
    QVERIFY(load(focusQml));
    auto *content = item<QZDeclarativeAPageContent>("content");
    auto *other = item<QZDeclarativeAPage>("otherPage");
    QSignalSpy pageChanged(content, &QZDeclarativeAPageContent::pageChanged);
    // setParentItem() changes the visual parent and leaves the QObject owner alone, so the content
    // stays alive here and also after the null parent below.
    content->setParentItem(other);
    QCOMPARE(pageChanged.count(), 1);
    QCOMPARE(content->getPage(), other);
    // The old page's push no longer takes the focus to the content.
    item<QZDeclarativeAPage>("withContent")->push();
    // withContent is now the top page, but its former content sits in otherPage, which has not
    // been pushed yet.
    QVERIFY(!item("contentInput")->hasActiveFocus());
    other->push();
    QVERIFY(item("contentInput")->hasActiveFocus());
    content->setParentItem(nullptr);
    QCOMPARE(pageChanged.count(), 2);
    QCOMPARE(content->getPage(), nullptr);
}

namespace {
// The colours tell the states apart at the centre pixel: white without the content, red once the
// content file is loaded. The contentSource is a relative name.
const QByteArray dynamicQml = R"(
import QtQuick 2.0
import Zarvel 1.0
Item {
    width: 200; height: 200
    PageStack {
        anchors.fill: parent; pushOnInit: home
        APage { id: home; objectName: "home"; anchors.fill: parent
            Rectangle { anchors.fill: parent; color: "white" } }
        DynamicPage { objectName: "dynamic"; anchors.fill: parent; contentSource: "dynamiccontentred.qml" }
    }
}
)";
}

void tst_QZDeclarativeFocusPages::dynamicPageLoadsWhenShown()
{
    QVERIFY(load(dynamicQml));
    auto *page = item<QZDeclarativeDynamicPage>("dynamic");
    // The QML does not set destroyOnPop, so this is the default, and the pop and second push below
    // run with it.
    QVERIFY(page->getDestroyOnPop());
    QCOMPARE(page->content(), nullptr);
    QCOMPARE(item("redContent"), nullptr);
    QCOMPARE(m_view->pixel(100, 100), QColor(Qt::white));

    page->push();
    // The content is read straight after push() without running the event loop, so the load has to
    // be finished when push() returns.
    QZDeclarativeAPageContent *content = page->content();
    QVERIFY(content);
    QCOMPARE(content->objectName(), QStringLiteral("redContent"));
    QCOMPARE(content->parentItem(), page);
    QCOMPARE(content->getPage(), page);
    QVERIFY(content->isVisible());
    QCOMPARE(m_view->pixel(100, 100), QColor(Qt::red));
    auto *input = content->findChild<QQuickItem *>(QStringLiteral("redInput"));
    QVERIFY(input->hasActiveFocus());
    typeText(m_view->view(), QStringLiteral("ok"));
    QCOMPARE(typed(input), QStringLiteral("ok"));

    // Popped and pushed again: the same content, not made anew.
    QPointer<QZDeclarativeAPageContent> kept = content;
    page->pop();
    QCOMPARE(m_view->pixel(100, 100), QColor(Qt::white));
    // A QPointer turns null when its object is deleted, so this proves that the content outlived
    // the pop. The raw input pointer used below depends on that.
    QVERIFY(kept);
    page->push();
    QCOMPARE(page->content(), kept.data());
    // The text typed before the pop is still there, which a freshly loaded input would not have.
    QCOMPARE(typed(input), QStringLiteral("ok"));
    QVERIFY(input->hasActiveFocus());
}

void tst_QZDeclarativeFocusPages::dynamicPageNewSource()
{
    QVERIFY(load(dynamicQml));
    auto *page = item<QZDeclarativeDynamicPage>("dynamic");
    page->push();
    // Held as a QPointer so that the end of the old content can be seen further down without
    // touching a deleted object.
    QPointer<QZDeclarativeAPageContent> red = page->content();
    QVERIFY(red);
    QSignalSpy changed(page, &QZDeclarativeDynamicPage::contentSourceChanged);
    page->setContentSource(QUrl(QStringLiteral("dynamiccontentblue.qml")));
    QCOMPARE(changed.count(), 1);
    // Nothing happens while the page is shown...
    QCOMPARE(page->content(), red.data());
    // The signal has already been sent, yet the red content is still drawn: a changed source and
    // changed content are two separate steps.
    QCOMPARE(m_view->pixel(100, 100), QColor(Qt::red));
    // ... the next push loads the new file and replaces the content.
    page->pop();
    page->push();
    QVERIFY(page->content());
    QCOMPARE(page->content()->objectName(), QStringLiteral("blueContent"));
    // The old content may go through the event loop rather than at once, so the check is repeated
    // until the pointer turns null.
    QTRY_VERIFY(!red);
    QCOMPARE(m_view->pixel(100, 100), QColor(Qt::blue));
    QVERIFY(page->content()->findChild<QQuickItem *>(QStringLiteral("blueInput"))->hasActiveFocus());
}

void tst_QZDeclarativeFocusPages::dynamicPageWrongRoot()
{
    QVERIFY(load(dynamicQml));
    auto *page = item<QZDeclarativeDynamicPage>("dynamic");
    page->setContentSource(QUrl(QStringLiteral("dynamiccontentwrongroot.qml")));
    // The expected warning must be registered before the push that causes it. Qt Test also fails
    // the test if the message never comes, so this line checks the warning as well as silencing
    // it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "^Cant create dynamic page content: .*dynamiccontentwrongroot.qml$")));
    page->push();
    // A file that loads but has the wrong root type leaves the page without content, not with an
    // object of another type.
    QCOMPARE(page->content(), nullptr);
    // The page is still shown and hidden by its stack.
    QVERIFY(page->isVisible());
    QCOMPARE(m_view->pixel(100, 100), QColor(Qt::white));
    page->pop();
    QVERIFY(!page->isVisible());
}

void tst_QZDeclarativeFocusPages::dynamicPageBrokenFile()
{
    QVERIFY(load(dynamicQml));
    auto *page = item<QZDeclarativeDynamicPage>("dynamic");
    page->setContentSource(QUrl(QStringLiteral("dynamiccontentbroken.qml")));
    QTest::ignoreMessage(QtWarningMsg, "Cannot create dynamic page content: ");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("dynamiccontentbroken.qml:3.*")));
    page->push();
    QCOMPARE(page->content(), nullptr);
    // A failed load does not undo the push: the page is visible even though it has nothing to
    // show.
    QVERIFY(page->isVisible());
}

// The moc output is included below because the Q_OBJECT class is defined in a source file rather
// than in a header.
QTEST_MAIN(tst_QZDeclarativeFocusPages)
#include "tst_qzdeclarativefocuspages.moc"

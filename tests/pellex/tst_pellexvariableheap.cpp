// The heap a variable costs as a client pays it: looked up in a cached
// document, bound to a device that relays to a connected protocol
// connection, activated (its read list entry), and one signal connection of
// the client's. Heap counts are exact, unlike times: the bounds stand a
// little above what this costs now, so that a change that grows it shows
// here (bench_binding prints the figure step by step).

#include "clientheap.h"

#include <QTest>

namespace {

#ifdef CLIENTHEAP_ASAN
// The same objects counted by the sanitizer: 306 B and 618 B now (the
// variable's pointer to the one read list that watches it takes 8 B).
constexpr double libraryBound = 310;
constexpr double clientBound = 625;
#else
// Now about 330 B for the library's part, 682 B with the client's first
// signal connection (Qt's bookkeeping of a sender's connections comes with
// it); the variable's pointer to the read list that watches it takes 8 B.
constexpr double libraryBound = 335;
constexpr double clientBound = 690;
#endif

} // namespace

class tst_PellexVariableHeap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boundActiveVariable();
};

void tst_PellexVariableHeap::boundActiveVariable()
{
    const ClientHeap::Figures figures = ClientHeap::measure(10000, 1);
    QVERIFY2(figures.failure.isEmpty(), qPrintable(figures.failure));
    qInfo("heap per variable: lookup %.0f B, bound +%.0f B, active +%.0f B: %.0f B; with one signal connection "
          "%.0f B",
          figures.lookup, figures.bound, figures.active, figures.library(), figures.total());
    QVERIFY2(figures.library() <= libraryBound, qPrintable(QStringLiteral("%1 B").arg(figures.library())));
    QVERIFY2(figures.total() <= clientBound, qPrintable(QStringLiteral("%1 B").arg(figures.total())));
}

QTEST_GUILESS_MAIN(tst_PellexVariableHeap)
#include "tst_pellexvariableheap.moc"

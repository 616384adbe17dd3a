/*
 * Tests two containers that work on variable addresses: ReadList, which hands out listed variables
 * in batches, pass after pass, and AddressIndex, which maps an address to an int. The list tests
 * build integer variables, append and remove them, then compare what takeNext puts in the batch
 * with an expected order; its return value tells whether that batch reached the end of the pass. A
 * variable may also be destroyed while listed, and several tests check how its entry then
 * disappears. The two largest tests run the same operations on a standard container and compare
 * the two after each phase.
 */
#include "qzpellexreadlist_p.h"

#include "qzsidinteger.h"

#include <QtTest>

#include <algorithm>
#include <memory>
#include <new>
#include <random>
#include <unordered_map>
#include <vector>

using namespace QZPellexInternal;

namespace {

using Variables = std::vector<std::unique_ptr<QZSidInteger>>;

// The vector owns the variables, so a test destroys one by resetting its slot. The slot stays as a
// null pointer, and the numbers of the other variables do not shift.
Variables makeVariables(int count)
{
    Variables variables;
    for (int i = 0; i < count; ++i)
        variables.emplace_back(new QZSidInteger(QStringLiteral("v%1").arg(i)));
    return variables;
}

// The variables' numbers in vars, in the order of batch.
QList<int> numbers(const QList<QZSidVariable *> &batch, const Variables &vars)
{
    QList<int> out;
    for (QZSidVariable *variable : batch) {
        // Compares addresses without following them, so a pointer to a destroyed variable could
        // turn up here harmlessly. It would come out as -1, since its slot in vars is null by
        // then, and no expected list contains -1.
        const auto found = std::find_if(vars.begin(), vars.end(),
                                        [variable](const auto &v) { return v.get() == variable; });
        out.append(found == vars.end() ? -1 : int(found - vars.begin()));
    }
    return out;
}

// Storage in which one variable after another is made at the same address,
// as the allocator does with a freed block.
class SharedAddress
{
public:
    ~SharedAddress() { destroy(); }
    QZSidInteger *make(const QString &name)
    {
        // The storage has room for one object, so the old variable's destructor has to run before
        // the new one is built over it. A list still holding the old one sees it go without a
        // remove().
        destroy();
        m_variable = new (m_storage) QZSidInteger(name);
        return m_variable;
    }
    void destroy()
    {
        if (m_variable)
            m_variable->~QZSidInteger();
        // Cleared so that a second destroy(), such as the one from the destructor, does not run
        // the variable's destructor twice.
        m_variable = nullptr;
    }

private:
    // Placement new needs memory of the type's size and alignment; a plain char array would
    // promise only the size.
    alignas(QZSidInteger) unsigned char m_storage[sizeof(QZSidInteger)];
    QZSidInteger *m_variable = nullptr;
};

} // namespace

class tst_PellexReadList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs a slot once for each row that the slot of the same name with _data added.
    void passesInActivationOrder_data();
    void passesInActivationOrder();
    void removalRestartsThePass();
    void variableListedTwice();
    void goneVariablesDroppedAsPassed();
    void reusedAddress_data();
    void reusedAddress();
    void clearEmpties();
    void variableSharedByLists_data();
    void variableSharedByLists();
    void manyEntersAndLeaves();
    void addressIndex_data();
    void addressIndex();
};

void tst_PellexReadList::passesInActivationOrder_data()
{
    // Steps: a number appends that variable, -n-1 removes variable n.
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QList<int>>("pass");
    QTest::newRow("appended") << QList<int>{0, 1, 2} << QList<int>{0, 1, 2};
    // -2 removes variable 1 and -3 removes variable 2, leaving 0 and 3. Variables 4 and 1 then
    // join at the end, so the pass is 0, 3, 4, 1 and not 0, 4, 1, 3.
    QTest::newRow("freed places taken at the end of the order")
            << QList<int>{0, 1, 2, 3, -2, -3, 4, 1} << QList<int>{0, 3, 4, 1};
    QTest::newRow("first removed") << QList<int>{0, 1, 2, -1} << QList<int>{1, 2};
    QTest::newRow("last removed, then one more") << QList<int>{0, 1, 2, -3, 3} << QList<int>{0, 1, 3};
    // -1 and -2 empty the list; variable 0 comes back after 2 and is read after it, whatever place
    // it had before.
    QTest::newRow("emptied and filled again") << QList<int>{0, 1, -1, -2, 2, 0} << QList<int>{2, 0};
    // -2 asks for variable 1 to leave before it was ever listed, which must change nothing.
    QTest::newRow("removing an unlisted variable") << QList<int>{0, -2, 1} << QList<int>{0, 1};
    // 5 stands for no variable.
    QTest::newRow("no variable") << QList<int>{0, 5, 1, -6} << QList<int>{0, 1};
}

void tst_PellexReadList::passesInActivationOrder()
{
    QFETCH(QList<int>, steps);
    QFETCH(QList<int>, pass);
    const Variables vars = makeVariables(5);
    // Number 5 is one past the last variable and becomes a null pointer, which both append and
    // remove have to ignore.
    auto variable = [&vars](int number) { return number < 5 ? vars[size_t(number)].get() : nullptr; };
    ReadList list;
    for (int step : steps) {
        // The shift by one lets variable 0 be removed too, as there is no negative zero: -1 gives
        // 0, and -6 gives 5, the null pointer.
        if (step >= 0)
            list.append(variable(step));
        else
            list.remove(variable(-step - 1));
    }
    QCOMPARE(list.size(), pass.size());
    QList<QZSidVariable *> batch;
    // Two whole passes, one read at a time: the second starts again at the
    // first entry.
    for (int round = 0; round < 2; ++round) {
        QList<int> read;
        for (int i = 0; i < pass.size(); ++i) {
            // The pass is reported complete together with its last entry, not by an extra empty
            // call afterwards, so only the last of these single reads returns true.
            const bool complete = list.takeNext(1, &batch);
            read += numbers(batch, vars);
            QCOMPARE(complete, i == pass.size() - 1);
        }
        QCOMPARE(read, pass);
    }
    // Batches end with the pass.
    QVERIFY(list.takeNext(30, &batch));
    // The limit of 30 is far above the number of entries, yet no entry is repeated to fill the
    // batch.
    QCOMPARE(numbers(batch, vars), pass);
}

void tst_PellexReadList::removalRestartsThePass()
{
    const Variables vars = makeVariables(5);
    ReadList list;
    for (const auto &v : vars)
        list.append(v.get());
    QList<QZSidVariable *> batch;
    QVERIFY(!list.takeNext(2, &batch));
    QCOMPARE(numbers(batch, vars), (QList<int>{0, 1}));
    QVERIFY(!list.takeNext(2, &batch));
    QCOMPARE(numbers(batch, vars), (QList<int>{2, 3}));
    // Only variable 4 was still to be read. Its removal sends the position back to the first
    // entry, so the next batch is 0, 1, and 2, 3 then completes the shorter pass.
    list.remove(vars[4].get());
    QVERIFY(!list.takeNext(2, &batch));
    QCOMPARE(numbers(batch, vars), (QList<int>{0, 1}));
    QVERIFY(list.takeNext(2, &batch));
    QCOMPARE(numbers(batch, vars), (QList<int>{2, 3}));
    // An append keeps the position.
    QVERIFY(!list.takeNext(3, &batch));
    // Variables 0, 1 and 2 have been read. The pass goes on with 3 and takes in the new entry, so
    // it ends with a batch of two although three were asked for.
    list.append(vars[4].get());
    QVERIFY(list.takeNext(3, &batch));
    QCOMPARE(numbers(batch, vars), (QList<int>{3, 4}));
}

void tst_PellexReadList::variableListedTwice()
{
    const Variables vars = makeVariables(3);
    ReadList list;
    list.append(vars[0].get());
    list.append(vars[1].get());
    list.append(vars[0].get());
    list.append(vars[2].get());
    list.append(vars[0].get());
    QList<QZSidVariable *> batch;
    // The list holds entries, not a set: a variable appended three times is read three times in
    // one pass, each time at its own place.
    QVERIFY(list.takeNext(10, &batch));
    QCOMPARE(numbers(batch, vars), (QList<int>{0, 1, 0, 2, 0}));
    // The oldest entry leaves first.
    list.remove(vars[0].get());
    QVERIFY(list.takeNext(10, &batch));
    QCOMPARE(numbers(batch, vars), (QList<int>{1, 0, 2, 0}));
    // Removes the 0 between 1 and 2, leaving 1, 2, 0. The append adds an entry at the end, which
    // gives 1, 2, 0, 0.
    list.remove(vars[0].get());
    list.append(vars[0].get());
    QVERIFY(list.takeNext(10, &batch));
    QCOMPARE(numbers(batch, vars), (QList<int>{1, 2, 0, 0}));
    list.remove(vars[0].get());
    list.remove(vars[0].get());
    list.remove(vars[0].get()); // none left
    QCOMPARE(list.size(), 2);
    QVERIFY(list.takeNext(10, &batch));
    QCOMPARE(numbers(batch, vars), (QList<int>{1, 2}));
}

void tst_PellexReadList::goneVariablesDroppedAsPassed()
{
    Variables vars = makeVariables(5);
    ReadList list;
    for (const auto &v : vars)
        list.append(v.get());
    list.append(vars[3].get());
    QList<QZSidVariable *> batch;
    QVERIFY(!list.takeNext(2, &batch));
    // Gone without leaving: one before the position, two entries after it.
    vars[0].reset();
    vars[3].reset();
    // The entries are 0, 1, 2, 3, 4, 3. Destroying variables 0 and 3 does not shorten the list
    // yet, as dead entries are dropped only when a pass reaches them.
    QCOMPARE(list.size(), 6);
    QVERIFY(list.takeNext(10, &batch));
    QCOMPARE(numbers(batch, vars), (QList<int>{2, 4}));
    // The batch started at variable 2 and met both entries of 3, so two are gone. The dead entry
    // of 0 lies before the position and still counts until the next pass.
    QCOMPARE(list.size(), 4);
    QVERIFY(list.takeNext(10, &batch));
    QCOMPARE(numbers(batch, vars), (QList<int>{1, 2, 4}));
    QCOMPARE(list.size(), 3);
    // A list of gone variables only ends its pass with an empty batch.
    vars[1].reset();
    vars[2].reset();
    vars[4].reset();
    QVERIFY(list.takeNext(10, &batch));
    QVERIFY(batch.isEmpty());
    QVERIFY(list.isEmpty());
    // With no entries left there is no pass to complete, so the result is false. The call before
    // it returned true with an equally empty batch, because it ended a pass over dead entries.
    QVERIFY(!list.takeNext(10, &batch));
    QVERIFY(batch.isEmpty());
}

void tst_PellexReadList::reusedAddress_data()
{
    // The newcomer's entries after the gone variable's one.
    QTest::addColumn<int>("listings");
    QTest::newRow("newcomer not listed") << 0;
    QTest::newRow("newcomer listed") << 1;
    QTest::newRow("newcomer listed twice") << 2;
}

// A variable made where a listed one was destroyed without leaving: leaving
// takes the newcomer's own entry while it has one, else the gone one's.
void tst_PellexReadList::reusedAddress()
{
    QFETCH(int, listings);
    const Variables vars = makeVariables(1);
    // Declared before the list, so the list is destroyed first, while the newcomer it may still
    // hold is alive.
    SharedAddress shared;
    ReadList list;
    list.append(vars[0].get());
    QZSidVariable *gone = shared.make(QStringLiteral("gone"));
    list.append(gone);
    list.append(vars[0].get());
    QZSidVariable *newcomer = shared.make(QStringLiteral("newcomer"));
    // The case rests on both variables having had the same address; with different ones the rest
    // would prove nothing about reuse.
    QCOMPARE(newcomer, gone);
    for (int i = 0; i < listings; ++i)
        list.append(newcomer);
    list.remove(newcomer);
    // The list had 3 + listings entries and lost exactly one. With no listing the gone variable's
    // entry was taken; with one or two, an entry of the newcomer was.
    QCOMPARE(list.size(), 2 + listings);
    QList<QZSidVariable *> batch;
    QVERIFY(list.takeNext(10, &batch));
    // Both entries of the ordinary variable remain in each row. The newcomer is read only when
    // listed twice, since remove() took one of its entries: two listings leave one.
    QList<QZSidVariable *> expected{vars[0].get(), vars[0].get()};
    if (listings == 2)
        expected.append(newcomer);
    QCOMPARE(batch, expected);
    // The gone variable's entry, where one was left, went as the pass
    // passed it.
    QCOMPARE(list.size(), expected.size());
}

void tst_PellexReadList::variableSharedByLists_data()
{
    // What happens before the shared variable goes.
    QTest::addColumn<bool>("firstLeaves");     // the first list's entry is removed
    QTest::addColumn<bool>("firstDestroyed");  // the first list goes
    QTest::newRow("both hold it") << false << false;
    QTest::newRow("first list removed it") << true << false;
    QTest::newRow("first list gone") << false << true;
}

// Lists that poll one variable (members of a redundant group): whichever
// list watches it, every list that still holds it hears that it went, and a
// list that let it go or is gone hears nothing (run under the sanitizers).
void tst_PellexReadList::variableSharedByLists()
{
    QFETCH(bool, firstLeaves);
    QFETCH(bool, firstDestroyed);
    Variables vars = makeVariables(2);
    // Held by pointer so that one row can destroy this list before the shared variable goes.
    auto first = std::make_unique<ReadList>();
    ReadList second;
    ReadList third;
    first->append(vars[0].get());
    second.append(vars[0].get());
    third.append(vars[0].get());
    third.append(vars[1].get());
    if (firstLeaves)
        first->remove(vars[0].get());
    if (firstDestroyed)
        first.reset();
    vars[0].reset();
    QList<QZSidVariable *> batch;
    // The only entry was the shared variable, so the pass ends with nothing to read. The third
    // list has a second variable and shows that just the dead entry is dropped.
    QVERIFY(second.takeNext(10, &batch));
    QVERIFY(batch.isEmpty());
    QVERIFY(third.takeNext(10, &batch));
    QCOMPARE(batch, QList<QZSidVariable *>{vars[1].get()});
    if (first) {
        // If the list still held the dead entry, takeNext returns true with an empty batch; if the
        // entry was removed earlier, the list is empty and the result is false. Both are right,
        // and both leave an empty list.
        QVERIFY(!first->takeNext(10, &batch) || batch.isEmpty());
        QVERIFY(first->isEmpty());
    }
}

void tst_PellexReadList::clearEmpties()
{
    const Variables vars = makeVariables(3);
    ReadList list;
    for (const auto &v : vars)
        list.append(v.get());
    QList<QZSidVariable *> batch;
    // Moves the position off the first entry, so that clear() is tested in the middle of a pass.
    // The batch at the end must start at the new first entry.
    list.takeNext(1, &batch);
    list.clear();
    QVERIFY(list.isEmpty());
    QVERIFY(!list.takeNext(10, &batch));
    QVERIFY(batch.isEmpty());
    // The variable was listed before clear(), so this checks that no trace of it can still be
    // found and removed.
    list.remove(vars[0].get());
    list.append(vars[2].get());
    list.append(vars[0].get());
    QVERIFY(list.takeNext(10, &batch));
    QCOMPARE(numbers(batch, vars), (QList<int>{2, 0}));
}

// Thousands of variables entering and leaving in mixed orders keep the
// order a plain list keeps.
void tst_PellexReadList::manyEntersAndLeaves()
{
    const int count = 3000;
    const Variables vars = makeVariables(count);
    ReadList list;
    std::vector<QZSidVariable *> model;
    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 random(23);
    // A failing QCOMPARE or QVERIFY returns only from this lambda. The callers therefore ask
    // currentTestFailed() after each check and leave the test themselves.
    auto check = [&] {
        QList<QZSidVariable *> batch;
        QCOMPARE(list.size(), int(model.size()));
        // takeNext returns false for an empty list, so the QVERIFY below would fail on a correct
        // result.
        if (model.empty())
            return;
        // The limit is above any length reached here, so one call reads a whole pass and the
        // position is back at the first entry for the next check.
        QVERIFY(list.takeNext(count * 2, &batch));
        QVERIFY(std::equal(batch.begin(), batch.end(), model.begin(), model.end()));
    };
    for (int round = 0; round < 4; ++round) {
        for (const auto &v : vars) {
            list.append(v.get());
            model.push_back(v.get());
        }
        check();
        if (QTest::currentTestFailed())
            return;
        // Every other one (every third, fourth, fifth in later rounds), then
        // some at random, then the rest from the end, as pages hide.
        for (int i = 0; i < count; i += 2 + round) {
            list.remove(vars[size_t(i)].get());
            model.erase(std::find(model.begin(), model.end(), vars[size_t(i)].get()));
        }
        check();
        if (QTest::currentTestFailed())
            return;
        for (int i = 0; i < count / 3; ++i) {
            QZSidVariable *v = vars[random() % count].get();
            if (random() % 2) {
                list.append(v);
                model.push_back(v);
            } else {
                list.remove(v);
                // Finds the first match, as remove() takes the oldest entry. The variable may not
                // be listed at this point, and then neither side changes.
                const auto found = std::find(model.begin(), model.end(), v);
                if (found != model.end())
                    model.erase(found);
            }
        }
        check();
        if (QTest::currentTestFailed())
            return;
        for (int i = count - 1; i >= 0; --i) {
            // The random phase may have listed a variable several times or not at all, so its
            // entries are removed until the model holds none.
            while (std::find(model.begin(), model.end(), vars[size_t(i)].get()) != model.end()) {
                list.remove(vars[size_t(i)].get());
                model.erase(std::find(model.begin(), model.end(), vars[size_t(i)].get()));
            }
        }
        check();
        if (QTest::currentTestFailed())
            return;
        // The next round fills this same list again, so later rounds also test it after thousands
        // of entries have left.
        QVERIFY(list.isEmpty());
    }
}

void tst_PellexReadList::addressIndex_data()
{
    // Addresses base + i * stride, the i in a shuffled order when shuffled.
    QTest::addColumn<quintptr>("stride");
    QTest::addColumn<bool>("shuffled");
    QTest::newRow("dense") << quintptr(16) << false;
    QTest::newRow("objects in a row") << quintptr(304) << false;
    QTest::newRow("objects shuffled") << quintptr(304) << true;
    QTest::newRow("same place in every page") << quintptr(4096) << false;
    // Powers of two from 4 KiB up, each with a few small offsets.
    QTest::newRow("a power of two apart") << quintptr(1) << false;
    QTest::newRow("megabytes apart, shuffled") << quintptr(1 << 20) << true;
}

void tst_PellexReadList::addressIndex()
{
    QFETCH(quintptr, stride);
    QFETCH(bool, shuffled);
    const int count = 5000;
    // No memory stands behind these addresses; the test only passes them as pointers and never
    // reads through them.
    const quintptr base = quintptr(0x7f0000000000ULL);
    std::vector<quintptr> keys;
    // Stride 1 marks the powers-of-two row. For i = 31 the key is base + 8192 + 16. The small
    // offsets reach at most 166 * 16 = 2656, below the 4096 between the closest powers, so no two
    // keys are equal.
    for (int i = 0; i < count; ++i)
        keys.push_back(stride == 1 ? base + (quintptr(1) << (12 + i % 30)) + quintptr(i / 30) * 16 : base + i * stride);
    std::mt19937 random(7);
    if (shuffled)
        std::shuffle(keys.begin(), keys.end(), random);
    auto key = [](quintptr k) { return reinterpret_cast<const void *>(k); };

    AddressIndex index;
    std::unordered_map<quintptr, int> model;
    // Looks up absent keys as well as present ones, so an entry lost by an erase and an entry left
    // behind by it both show.
    auto check = [&] {
        QCOMPARE(index.size(), int(model.size()));
        for (quintptr k : keys) {
            const int place = index.find(key(k));
            const auto found = model.find(k);
            if (found == model.end()) {
                QCOMPARE(place, int(AddressIndex::none));
            } else {
                QVERIFY(place != AddressIndex::none);
                QCOMPARE(index.value(place), found->second);
            }
        }
    };
    QCOMPARE(index.find(key(base)), int(AddressIndex::none));
    for (int i = 0; i < count; ++i) {
        index.insert(key(keys[size_t(i)]), i);
        model[keys[size_t(i)]] = i;
    }
    check();
    if (QTest::currentTestFailed())
        return;
    // Erases half of the keys, those at even positions. The check after it shows whether the other
    // half can still be found.
    for (int i = 0; i < count; i += 2) {
        index.erase(index.find(key(keys[size_t(i)])));
        model.erase(keys[size_t(i)]);
    }
    check();
    if (QTest::currentTestFailed())
        return;
    // Changes the values of the surviving odd keys without inserting: key 3 goes from 3 to -2. The
    // count is even, so i + 1 stays in range.
    for (int i = 0; i < count; i += 2) {
        const int place = index.find(key(keys[size_t(i + 1)]));
        index.setValue(place, -i);
        model[keys[size_t(i + 1)]] = -i;
    }
    // Brings back every second one of the erased keys. Positions 2, 6, 10 and so on stay absent,
    // which leaves 3750 of the 5000 keys.
    for (int i = 0; i < count; i += 4) {
        index.insert(key(keys[size_t(i)]), i);
        model[keys[size_t(i)]] = i;
    }
    check();
    if (QTest::currentTestFailed())
        return;
    std::shuffle(keys.begin(), keys.end(), random);
    for (quintptr k : keys) {
        // The model's erase returns 0 for a key that is absent, so index.erase is never handed the
        // result of a failed find.
        if (model.erase(k))
            index.erase(index.find(key(k)));
    }
    check();
    if (QTest::currentTestFailed())
        return;
    // The index has just been emptied key by key and must still accept an entry before clear() is
    // tried.
    index.insert(key(base), 1);
    QCOMPARE(index.value(index.find(key(base))), 1);
    index.clear();
    QCOMPARE(index.size(), 0);
    QCOMPARE(index.find(key(base)), int(AddressIndex::none));
}

QTEST_GUILESS_MAIN(tst_PellexReadList)
#include "tst_pellexreadlist.moc"

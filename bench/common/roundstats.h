#ifndef ROUNDSTATS_H
#define ROUNDSTATS_H

// Figures of a benchmark taken over interleaved rounds: every round measures
// each figure and its floor once, one right after the other, so a busy
// machine slows both alike; the median of the rounds is the figure and the
// spread shows how far the rounds were apart.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace BenchRounds {

// The median of a list of values (std::vector or QList): the middle one, or
// the mean of the two middle ones; 0 for none.
template<typename Values>
double medianOf(Values values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n % 2 ? double(values[n / 2]) : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class Samples
{
public:
    void add(double value) { m_values.push_back(value); }
    bool isEmpty() const { return m_values.empty(); }
    int count() const { return int(m_values.size()); }

    double median() const { return medianOf(m_values); }
    double min() const { return m_values.empty() ? 0 : *std::min_element(m_values.begin(), m_values.end()); }
    double max() const { return m_values.empty() ? 0 : *std::max_element(m_values.begin(), m_values.end()); }

    // "median (min-max)" with the given number of decimals.
    QByteArray text(int decimals = 2) const
    {
        return QByteArray::number(median(), 'f', decimals) + " (" + QByteArray::number(min(), 'f', decimals) + "-"
            + QByteArray::number(max(), 'f', decimals) + ")";
    }

private:
    std::vector<double> m_values;
};

// A series of per-round values that also keeps them in round order, so
// ratios can pair the values of one round.
class Series
{
public:
    void add(double value)
    {
        m_samples.add(value);
        m_values.push_back(value);
    }
    const Samples &samples() const { return m_samples; }
    const std::vector<double> &values() const { return m_values; }
    double median() const { return m_samples.median(); }
    QByteArray text(int decimals = 2) const { return m_samples.text(decimals); }

    // Round-by-round ratio of this series to another.
    Samples over(const Series &other) const
    {
        Samples out;
        for (size_t i = 0; i < m_values.size() && i < other.m_values.size(); ++i) {
            if (other.m_values[i] > 0)
                out.add(m_values[i] / other.m_values[i]);
        }
        return out;
    }

private:
    Samples m_samples;
    std::vector<double> m_values;
};

using Clock = std::chrono::steady_clock;

inline double elapsedMs(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of the calling thread in ms: unlike the wall clock it leaves out
// the time the thread waits for a core on a busy machine.
inline double threadCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Rounds from the environment (BENCH_ROUNDS), else the default.
inline int rounds(int fallback)
{
    if (const char *text = std::getenv("BENCH_ROUNDS")) {
        const int value = std::atoi(text);
        if (value > 0)
            return value;
    }
    return fallback;
}

} // namespace BenchRounds

#endif // ROUNDSTATS_H

/*
 * Keeps each text in a list, for the order, and in a hash index, for the lookups; every change
 * touches both so that they hold the same texts.
 */
#include "DistinctList.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

bool DistinctList::add(QStringView value)
{
    if (contains(value))
        return false;
    m_values.append(value.toString());
    try {
        m_index.insert(m_values.last());
    } catch (...) {
        m_values.removeLast();
        throw;
    }
    return true;
}

void DistinctList::removeLast()
{
    // The key is read from the list's last text, so the index entry goes first; the list must not
    // be empty.
    m_index.erase(m_values.last());
    m_values.removeLast();
}

void DistinctList::clear()
{
    m_values.clear();
    m_index.clear();
}

QStringList DistinctList::sortedValues() const
{
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    QStringList sorted = m_values;
    // The collator may rank different texts equal; code units then keep the order fixed.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QString &a, const QString &b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return sorted;
}

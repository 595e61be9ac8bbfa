#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <string_view>
#include <unordered_set>

// Texts in the order first met, each once; lookups are by hash, so a load stays linear
// however many distinct values it meets.
class DistinctList
{
public:
    // Adds the value unless it is already held; true when it was added. When memory runs out,
    // the list stays as it was.
    bool add(QStringView value);
    // Takes back the value added last.
    void removeLast();
    bool contains(QStringView value) const { return m_index.find(value) != m_index.end(); }

    const QStringList &values() const { return m_values; }
    qsizetype size() const { return m_values.size(); }
    bool isEmpty() const { return m_values.isEmpty(); }
    void clear();

    // The values in Russian alphabetical order, whatever the system's locale.
    QStringList sortedValues() const;

private:
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(QStringView s) const noexcept
        {
            return std::hash<std::u16string_view>()(std::u16string_view(s.utf16(), s.size()));
        }
    };
    struct Equal
    {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
    };

    QStringList m_values;
    std::unordered_set<QString, Hash, Equal> m_index;
};

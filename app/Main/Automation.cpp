#include "Automation.h"

TextArray::TextArray(int32_t rows, int32_t columns)
    : m_rows(rows)
    , m_columns(columns)
    , m_cells(std::size_t(rows) * std::size_t(columns))
{}

std::u16string quoted(std::u16string_view name)
{
    std::u16string text;
    text.reserve(name.size() + 2);
    text += u'"';
    text += name;
    text += u'"';
    return text;
}

AutomationError AutomationError::creation(std::u16string description, std::u16string_view progId,
                                          int32_t code)
{
    return {std::move(description) + u", ProgID: " + quoted(progId), code};
}

AutomationError AutomationError::unknownMember(std::u16string_view member, int32_t code)
{
    return {u"Метод " + quoted(member) + u" не поддерживается объектом автоматизации.", code};
}

AutomationError AutomationError::noObject(std::u16string_view member)
{
    return {u"Метод " + quoted(member) + u" не вернул объект автоматизации.", AutomationCode::Fail};
}

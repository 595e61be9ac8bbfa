// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarketListGenerator.h"

#include "Info/CountryTable.h"
#include "Windows1251Encoder.h"

#include <QDate>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <span>
#include <vector>

namespace {

// splitmix64: small, and the same sequence from every compiler and standard library.
class Random
{
public:
    explicit Random(quint64 seed)
        : m_state(seed)
    {}

    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A whole number from lo to hi, both included.
    int between(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    bool percent(int p) { return between(0, 99) < p; }
    QStringView pick(std::span<const QStringView> items)
    {
        return items[between(0, int(items.size()) - 1)];
    }

private:
    quint64 m_state;
};

template <typename T> class WeightedChoice
{
public:
    void add(const T &item, int weight)
    {
        m_total += weight;
        m_items.push_back(item);
        m_bounds.push_back(m_total);
    }
    const T &pick(Random &random) const
    {
        const int r = random.between(0, m_total - 1);
        const auto it = std::upper_bound(m_bounds.begin(), m_bounds.end(), r);
        return m_items[it - m_bounds.begin()];
    }

private:
    std::vector<T> m_items;
    std::vector<int> m_bounds;
    int m_total = 0;
};

// A surname is root + middle + ending, so a few lists give thousands of surnames per style.
struct NameStyle
{
    std::span<const QStringView> firstNames;
    std::span<const QStringView> roots;
    std::span<const QStringView> middles;
    std::span<const QStringView> endings;
};

constexpr QStringView russianFirst[] = {
    u"Иван",   u"Алексей", u"Дмитрий", u"Сергей",    u"Андрей",   u"Никита",     u"Артём",
    u"Максим", u"Егор",    u"Кирилл",  u"Денис",     u"Роман",    u"Павел",      u"Олег",
    u"Тимур",  u"Илья",    u"Антон",   u"Михаил",    u"Глеб",     u"Юрий",       u"Виктор",
    u"Богдан", u"Ярослав", u"Вадим",   u"Станислав", u"Григорий", u"Фёдор",      u"Евгений",
    u"Игорь",  u"Руслан",  u"Назар",   u"Всеволод",  u"Данила",   u"Константин",
};
constexpr QStringView russianRoots[] = {
    u"Иван",   u"Петр",  u"Сидор", u"Сокол", u"Ворон", u"Мороз",  u"Козл",   u"Лебед",
    u"Новик",  u"Орл",   u"Голуб", u"Карп",  u"Гром",  u"Степан", u"Тарас",  u"Волк",
    u"Медвед", u"Быстр", u"Сух",   u"Крут",  u"Лапт",  u"Жар",    u"Ковал",  u"Гончар",
    u"Мирон",  u"Дорох", u"Бур",   u"Кирил", u"Щерб",  u"Зуб",    u"Белоус", u"Савч",
};
constexpr QStringView russianMiddles[] = {u"", u"", u"уш", u"ар", u"ен"};
constexpr QStringView russianEndings[] = {u"ов", u"ин", u"енко", u"ский",
                                          u"ук", u"ич", u"ев",   u"як"};

constexpr QStringView spanishFirst[] = {
    u"Хуан",     u"Диего",   u"Карлос",  u"Мигель",    u"Хавьер",   u"Серхио",    u"Пабло",
    u"Матиас",   u"Луис",    u"Хосе",    u"Андрес",    u"Фернандо", u"Алехандро", u"Гонсало",
    u"Эмилиано", u"Лаутаро", u"Николас", u"Себастьян", u"Рауль",    u"Херардо",   u"Франко",
    u"Агустин",  u"Факундо", u"Эстебан", u"Хулиан",    u"Рамон",
};
constexpr QStringView spanishRoots[] = {
    u"Гонсал", u"Родриг", u"Фернанд", u"Мартин", u"Санч",  u"Рамир",  u"Гарс",  u"Лоп",
    u"Доминг", u"Альвар", u"Эррер",   u"Медин",  u"Кастр", u"Ромер",  u"Вальд", u"Мендос",
    u"Агил",   u"Кабр",   u"Мор",     u"Варг",   u"Ортег", u"Наварр", u"Суар",  u"Монт",
};
constexpr QStringView spanishMiddles[] = {u"", u"", u"ер", u"ил"};
constexpr QStringView spanishEndings[] = {u"ес", u"ано", u"ара", u"ильо",
                                          u"ия", u"ос",  u"ин",  u"а"};

constexpr QStringView portugueseFirst[] = {
    u"Жуан",    u"Педро",   u"Лукас",  u"Габриэл",   u"Матеус",  u"Рафаэл",   u"Тиаго",
    u"Бруно",   u"Фелипе",  u"Витор",  u"Леандро",   u"Рикардо", u"Эвертон",  u"Вагнер",
    u"Жоржи",   u"Фабиньо", u"Даниэл", u"Алешандре", u"Родригу", u"Гильерме", u"Марсело",
    u"Эдерсон", u"Вилиан",  u"Нуну",   u"Жилберту",
};
constexpr QStringView portugueseRoots[] = {
    u"Сан",  u"Мор",  u"Фрей", u"Барб", u"Рибей", u"Алмей", u"Кошт", u"Рош",
    u"Мен",  u"Тейш", u"Пин",  u"Каб",  u"Нун",   u"Гимар", u"Фаг",  u"Маш",
    u"Кард", u"Силв", u"Соуз", u"Лим",  u"Пайш",  u"Тавар",
};
constexpr QStringView portugueseMiddles[] = {u"", u"", u"ад", u"ел"};
constexpr QStringView portugueseEndings[] = {u"ра",   u"ру", u"ду", u"ейра",
                                             u"инью", u"ес", u"ос", u"ана"};

constexpr QStringView italianFirst[] = {
    u"Марко",    u"Лука",     u"Алессандро", u"Франческо", u"Андреа", u"Маттео",
    u"Лоренцо",  u"Федерико", u"Паоло",      u"Никколо",   u"Симоне", u"Риккардо",
    u"Даниэле",  u"Стефано",  u"Антонио",    u"Джорджо",   u"Фабио",  u"Сандро",
    u"Доменико", u"Чиро",     u"Джакомо",    u"Пьетро",
};
constexpr QStringView italianRoots[] = {
    u"Росс",  u"Бьянк", u"Феррар",  u"Колом", u"Риц",     u"Гал",  u"Конт",
    u"Марин", u"Грек",  u"Брун",    u"Гатт",  u"Леон",    u"Сарт", u"Фонт",
    u"Морет", u"Витал", u"Бенедет", u"Кальд", u"Пеллегр", u"Сант",
};
constexpr QStringView italianMiddles[] = {u"", u"", u"ар", u"ан"};
constexpr QStringView italianEndings[] = {u"и",    u"о",   u"ини", u"елли",
                                          u"етти", u"ано", u"оне", u"уччи"};

constexpr QStringView germanicFirst[] = {
    u"Томас", u"Михаэль", u"Лукас",    u"Йонас",   u"Феликс", u"Тимо",   u"Кай",     u"Ларс",
    u"Свен",  u"Эрик",    u"Бастиан",  u"Маттиас", u"Нильс",  u"Йохан",  u"Виргил",  u"Франк",
    u"Арьен", u"Рууд",    u"Кристиан", u"Оле",     u"Хенрик", u"Мартин", u"Флориан", u"Юрген",
};
constexpr QStringView germanicRoots[] = {
    u"Мюл", u"Шмит",  u"Шнай",  u"Фиш",   u"Ваг",    u"Хоф",    u"Берг", u"Ланд",
    u"Кох", u"Рихт",  u"Кляйн", u"Вольф", u"Нейм",   u"Брандт", u"Хан",  u"Штайн",
    u"Янс", u"Питер", u"Линд",  u"Хольм", u"Вестер", u"Бош",
};
constexpr QStringView germanicMiddles[] = {u"", u"", u"ен", u"ер"};
constexpr QStringView germanicEndings[] = {u"ер", u"ман", u"енс",  u"сон",
                                           u"ке", u"хоф", u"берг", u"ен"};

constexpr QStringView englishFirst[] = {
    u"Джон",  u"Гарри",   u"Джеймс",    u"Джек",   u"Томас",  u"Уильям", u"Дэниел", u"Райан",
    u"Кайл",  u"Джордан", u"Мейсон",    u"Джошуа", u"Кевин",  u"Марк",   u"Стивен", u"Пол",
    u"Эндрю", u"Льюис",   u"Кристофер", u"Бен",    u"Тайлер", u"Уэйн",   u"Дэвид",  u"Коннор",
};
constexpr QStringView englishRoots[] = {
    u"Уил",   u"Робин", u"Джон",   u"Том",   u"Дав",   u"Эван",   u"Мор",  u"Хар",
    u"Кларк", u"Бейк",  u"Хьюз",   u"Грин",  u"Хилл",  u"Уок",    u"Райт", u"Тёрн",
    u"Кинг",  u"Ли",    u"Беннет", u"Кросс", u"Стоун", u"Фостер",
};
constexpr QStringView englishMiddles[] = {u"", u"", u"ин", u"ер"};
constexpr QStringView englishEndings[] = {u"сон",    u"с",    u"ер",  u"ли",
                                          u"ингтон", u"форд", u"тон", u"уэлл"};

constexpr QStringView frenchFirst[] = {
    u"Антуан",    u"Оливье", u"Тьерри", u"Поль",    u"Лоран",  u"Жереми", u"Матьё",    u"Бенуа",
    u"Себастьен", u"Николя", u"Юго",    u"Рафаэль", u"Адриен", u"Клеман", u"Люка",     u"Тео",
    u"Дидье",     u"Жюль",   u"Усман",  u"Карим",   u"Рияд",   u"Янис",   u"Бенжамен",
};
constexpr QStringView frenchRoots[] = {
    u"Дюр",  u"Бон",   u"Руа",   u"Лаф",  u"Мар",   u"Гир",    u"Жир",  u"Ден",
    u"Фонт", u"Бланш", u"Шевал", u"Леру", u"Мерт",  u"Пат",    u"Бусс", u"Гарн",
    u"Лебр", u"Мас",   u"Бенз",  u"Шарр", u"Бельк", u"Мансур",
};
constexpr QStringView frenchMiddles[] = {u"", u"", u"ен", u"ал"};
constexpr QStringView frenchEndings[] = {u"ан", u"уа", u"ье", u"о", u"ель", u"ар", u"э", u"и"};

constexpr QStringView africanFirst[] = {
    u"Самуэль", u"Эммануэль", u"Жан",     u"Ибрагим", u"Мусса", u"Амаду", u"Секу",    u"Бакари",
    u"Кофи",    u"Квадво",    u"Обафеми", u"Виктор",  u"Яя",    u"Салиу", u"Идрисса", u"Шейх",
    u"Абдулай", u"Кваме",     u"Сади",    u"Чинеду",  u"Серж",  u"Франк", u"Тиемуэ",
};
constexpr QStringView africanRoots[] = {
    u"Оком", u"Адеб", u"Нгу", u"Ди",  u"Кам", u"Кул", u"Тра", u"Сис", u"Мба", u"Аса",  u"Боа",
    u"Эсс",  u"Обе",  u"Мен", u"Аку", u"Это", u"Нду", u"Оно", u"Зо",  u"Бам", u"Кейт", u"Фоф",
};
constexpr QStringView africanMiddles[] = {u"", u"", u"ул", u"ан"};
constexpr QStringView africanEndings[] = {u"о",   u"айо", u"ама", u"ибали",
                                          u"уре", u"е",   u"око", u"анг"};

constexpr QStringView balkanFirst[] = {
    u"Лука",     u"Марко",  u"Никола", u"Иван", u"Душан",   u"Милан",  u"Горан",
    u"Дарио",    u"Матео",  u"Томаш",  u"Якуб", u"Павел",   u"Лукаш",  u"Петр",
    u"Миклош",   u"Богдан", u"Стефан", u"Анте", u"Желько",  u"Войцех", u"Кшиштоф",
    u"Мирослав", u"Ласло",  u"Раду",   u"Деян", u"Ондржей",
};
constexpr QStringView balkanRoots[] = {
    u"Петр",  u"Йован", u"Марк",   u"Никол",  u"Павл",  u"Стоян", u"Милош", u"Вук",
    u"Радов", u"Ковач", u"Новак",  u"Хорват", u"Зелен", u"Дворж", u"Крейч", u"Бранк",
    u"Влах",  u"Тодор", u"Попеск", u"Шимун",  u"Лазар", u"Ягод",
};
constexpr QStringView balkanMiddles[] = {u"", u"", u"ан", u"ов"};
constexpr QStringView balkanEndings[] = {u"ич", u"ович", u"ски",  u"ак",
                                         u"ек", u"ов",   u"еску", u"ай"};

constexpr QStringView eastFirst[] = {
    u"Мехмет", u"Бурак",   u"Арда",   u"Эмре",   u"Хакан", u"Зураб", u"Георгий", u"Леван",
    u"Давид",  u"Арам",    u"Тигран", u"Эльдар", u"Рашад", u"Али",   u"Омер",    u"Керем",
    u"Гурам",  u"Ираклий", u"Вардан", u"Саргис", u"Мурат", u"Фарид", u"Самир",   u"Юсуф",
};
constexpr QStringView eastRoots[] = {
    u"Гел",    u"Бер",    u"Абаш",  u"Тоид", u"Мамед", u"Гасан", u"Арут",
    u"Петрос", u"Оганес", u"Кая",   u"Йылд", u"Чалх",  u"Демир", u"Аслан",
    u"Кипиан", u"Меликс", u"Алиев", u"Гус",  u"Назар", u"Карап",
};
constexpr QStringView eastMiddles[] = {u"", u"", u"ан", u"ет"};
constexpr QStringView eastEndings[] = {u"швили", u"дзе", u"ян", u"ов",
                                       u"оглу",  u"лы",  u"ек", u"ай"};

constexpr QStringView asianFirst[] = {
    u"Хироси",  u"Такаси",  u"Кэнта",   u"Юто",    u"Сота", u"Дайки",  u"Рёта",
    u"Сё",      u"Кэйсукэ", u"Макото",  u"Такуми", u"Юки",  u"Мин Хо", u"Чжи Сон",
    u"Сон Мин", u"Хён Ву",  u"Дон Гук", u"Вэй",    u"Лэй",  u"Цзюнь",
};
constexpr QStringView asianRoots[] = {
    u"Тана", u"Сузу", u"Ямамо", u"Накаму", u"Кобая", u"Като", u"Ёси",  u"Ито",
    u"Мацу", u"Ино",  u"Сато",  u"Кава",   u"Хаса",  u"Ока",  u"Мори", u"Ниси",
};
constexpr QStringView asianMiddles[] = {u"", u"", u"ми", u"ка"};
constexpr QStringView asianEndings[] = {u"ка",   u"ки", u"то",   u"ра",
                                        u"сима", u"да", u"мура", u"ока"};

enum Style
{
    Russian,
    Spanish,
    Portuguese,
    Italian,
    Germanic,
    English,
    French,
    African,
    Balkan,
    East,
    Asian,
    AnyStyle
};

const NameStyle nameStyles[] = {
    {russianFirst, russianRoots, russianMiddles, russianEndings},
    {spanishFirst, spanishRoots, spanishMiddles, spanishEndings},
    {portugueseFirst, portugueseRoots, portugueseMiddles, portugueseEndings},
    {italianFirst, italianRoots, italianMiddles, italianEndings},
    {germanicFirst, germanicRoots, germanicMiddles, germanicEndings},
    {englishFirst, englishRoots, englishMiddles, englishEndings},
    {frenchFirst, frenchRoots, frenchMiddles, frenchEndings},
    {africanFirst, africanRoots, africanMiddles, africanEndings},
    {balkanFirst, balkanRoots, balkanMiddles, balkanEndings},
    {eastFirst, eastRoots, eastMiddles, eastEndings},
    {asianFirst, asianRoots, asianMiddles, asianEndings},
};

struct Country
{
    QStringView name;
    Style style;
};

// The countries most players come from, with their weight out of about 10000.
constexpr struct
{
    QStringView name;
    Style style;
    int weight;
} commonCountries[] = {
    {u"Россия", Russian, 1400},     {u"Бразилия", Portuguese, 700},   {u"Аргентина", Spanish, 500},
    {u"Германия", Germanic, 450},   {u"Испания", Spanish, 400},       {u"Италия", Italian, 400},
    {u"Франция", French, 400},      {u"Англия", English, 350},        {u"Украина", Russian, 350},
    {u"Голландия", Germanic, 250},  {u"Португалия", Portuguese, 250}, {u"Беларусь", Russian, 200},
    {u"Сербия", Balkan, 200},       {u"Хорватия", Balkan, 180},       {u"Польша", Balkan, 180},
    {u"Казахстан", Russian, 150},   {u"Чехия", Balkan, 150},          {u"Уругвай", Spanish, 150},
    {u"Колумбия", Spanish, 150},    {u"Нигерия", African, 150},       {u"Турция", East, 150},
    {u"Бельгия", French, 150},      {u"Камерун", African, 120},       {u"Сенегал", African, 120},
    {u"Кот Д`Ивуар", African, 120}, {u"Грузия", East, 120},           {u"Гана", African, 100},
    {u"Армения", East, 100},        {u"Мексика", Spanish, 100},       {u"США", English, 80},
    {u"Япония", Asian, 80},         {u"Швеция", Germanic, 80},        {u"Дания", Germanic, 80},
    {u"Южная Корея", Asian, 60},    {u"Норвегия", Germanic, 60},      {u"Шотландия", English, 60},
};

// Every country of the table also turns up now and then, with a name of any style.
constexpr int otherCountryWeight = 10;

// The game knows a few countries that the flag table lacks; these must show the no-flag picture.
constexpr QStringView unlistedCountries[] = {u"Косово", u"Южный Судан", u"Кюрасао", u"Палестина"};
constexpr int unlistedCountryWeight = 25;
constexpr int emptyCountryWeight = 10;

WeightedChoice<Country> makeCountries()
{
    WeightedChoice<Country> countries;
    for (const auto &common : commonCountries) {
        if (FlagIndex(common.name) == 0)
            qFatal("Common country %s is not in the country table",
                   qPrintable(common.name.toString()));
        countries.add({common.name, common.style}, common.weight);
    }
    for (QStringView name : CountryNames())
        countries.add({name, AnyStyle}, otherCountryWeight);
    for (QStringView name : unlistedCountries) {
        if (FlagIndex(name) != 0)
            qFatal("Country %s is in the country table", qPrintable(name.toString()));
        countries.add({name, AnyStyle}, unlistedCountryWeight);
    }
    countries.add({QStringView(), AnyStyle}, emptyCountryWeight);
    return countries;
}

constexpr QStringView famousClubs[] = {
    u"Спартак Москва",
    u"Динамо Киев",
    u"Рапид Вена",
    u"Ювентус",
    u"Барселона",
    u"Аякс",
    u"Бенфика",
    u"Селтик",
    u"Рейнджерс",
    u"Галатасарай",
    u"Фенербахче",
    u"Бока Хуниорс",
    u"Ривер Плейт",
    u"Фламенго",
    u"Коринтианс",
    u"Палмейрас",
    u"Сантос",
    u"Пеньяроль",
    u"Насьональ",
    u"Порту",
    u"Спортинг",
    u"Андерлехт",
    u"Фейеноорд",
    u"Олимпиакос",
    u"Партизан",
    u"Црвена Звезда",
    u"Шериф",
    u"Легия",
    u"Славия Прага",
    u"Ференцварош",
    u"Стяуа",
    u"Лудогорец",
    // The same club spelled twice by the game: text is compared case-sensitively.
    u"Ротор Волгоград",
    u"РОТОР Волгоград",
};
constexpr QStringView clubPrefixes[] = {
    u"Спартак",   u"Динамо",   u"Локомотив", u"Торпедо",   u"Зенит",       u"Шахтёр",
    u"Металлург", u"Химик",    u"Арсенал",   u"Рапид",     u"Олимпик",     u"Реал",
    u"Атлетико",  u"Интер",    u"Расинг",    u"Депортиво", u"Академия",    u"Сталь",
    u"Звезда",    u"Нефтяник", u"Авангард",  u"Энергетик", u"Текстильщик", u"Юнайтед",
};
constexpr QStringView clubCities[] = {
    u"Москва",     u"Киев",         u"Вена",        u"Минск",     u"Казань",       u"Самара",
    u"Пермь",      u"Тула",         u"Ростов",      u"Омск",      u"Томск",        u"Харьков",
    u"Львов",      u"Одесса",       u"Рига",        u"Вильнюс",   u"Таллин",       u"Баку",
    u"Тбилиси",    u"Ереван",       u"Алматы",      u"Ташкент",   u"Прага",        u"Варшава",
    u"Краков",     u"Белград",      u"Загреб",      u"Бухарест",  u"София",        u"Будапешт",
    u"Братислава", u"Мадрид",       u"Севилья",     u"Лиссабон",  u"Милан",        u"Рим",
    u"Турин",      u"Неаполь",      u"Генуя",       u"Париж",     u"Марсель",      u"Лион",
    u"Лондон",     u"Ливерпуль",    u"Глазго",      u"Мюнхен",    u"Гамбург",      u"Берлин",
    u"Амстердам",  u"Брюгге",       u"Стамбул",     u"Афины",     u"Буэнос-Айрес", u"Монтевидео",
    u"Сан-Паулу",  u"Екатеринбург", u"Новосибирск", u"Краснодар", u"Воронеж",      u"Ярославль",
};
constexpr int clubCount = 300;

// The clubs are the game's world, not the player sample, so they do not depend on the seed.
QStringList makeClubs()
{
    QStringList clubs;
    QSet<QString> seen;
    for (QStringView club : famousClubs) {
        clubs.append(club.toString());
        seen.insert(clubs.last());
    }
    Random random(2026);
    while (clubs.size() < clubCount) {
        QString club = random.pick(clubPrefixes).toString();
        club.append(u' ');
        club.append(random.pick(clubCities));
        if (!seen.contains(club)) {
            seen.insert(club);
            clubs.append(club);
        }
    }
    return clubs;
}

WeightedChoice<QStringView> makePositions()
{
    WeightedChoice<QStringView> positions;
    const std::pair<QStringView, int> weights[] = {
        {u"ВР", 8},  {u"ЛЗ", 10}, {u"ЦЗ", 16}, {u"ПЗ", 10}, {u"ЛП", 9},
        {u"ЦП", 17}, {u"ПП", 9},  {u"ЛФ", 6},  {u"ЦФ", 9},  {u"ПФ", 6},
    };
    for (const auto &[code, weight] : weights)
        positions.add(code, weight);
    return positions;
}

void appendNumber(QString &out, qint64 value)
{
    char16_t digits[20];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0)
        out.append(QChar(digits[--n]));
}

void appendField(QString &out, qint64 value)
{
    appendNumber(out, value);
    out.append(u'/');
}

void appendField(QString &out, QStringView text)
{
    out.append(text);
    out.append(u'/');
}

class MarketListGenerator
{
public:
    MarketListGenerator(qint64 players, quint64 seed, MarketListShape shape)
        : m_random(seed)
        , m_shape(shape)
        , m_countries(makeCountries())
        , m_clubs(makeClubs())
        , m_positions(makePositions())
        , m_id(m_random.between(100000, 400000))
        // Ids grow with every player; smaller steps keep a long list within seven digits.
        , m_maxIdStep(int(std::clamp<qint64>(8000000 / std::max<qint64>(players, 1), 1, 9)))
    {}

    void appendHeader(QString &out)
    {
        const QDate date = QDate(2026, 1, 1).addDays(m_random.between(0, 364));
        out.append(u"Торнео: трансферный рынок\r\nСезон ");
        appendNumber(out, m_random.between(10, 40));
        out.append(u", тур ");
        appendNumber(out, m_random.between(1, 30));
        out.append(u", ");
        out.append(date.toString(u"dd.MM.yyyy"));
        out.append(u"\r\n");
    }

    void appendPlayer(QString &out)
    {
        Random &r = m_random;
        m_id += r.between(1, m_maxIdStep);
        const Country &country = m_countries.pick(r);
        const Style style =
            country.style == AnyStyle ? Style(r.between(0, AnyStyle - 1)) : country.style;
        const NameStyle &names = nameStyles[style];

        // One random draw per statement: the order of operands is not fixed by the language.
        int age = 16 + r.between(0, 11);
        age += r.between(0, 11);
        int talent = r.between(1, 50);
        talent += r.between(0, 50);
        // Players grow stronger up to 28 and fade after 32.
        const int agePower = 2 * (std::min(age, 28) - 16) - 3 * std::max(age - 32, 0);
        const int power = std::clamp(talent / 2 + agePower + r.between(-5, 40), 1, 100);
        const int health = r.percent(90) ? r.between(80, 100) : r.between(1, 79);
        const int strength = talent + power;
        const int salary = std::clamp(strength * strength / 90 + r.between(-10, 40), 1, 500);
        // Price over salary, in tenths: young and talented players cost many seasons of salary,
        // so the salary-to-price filter keeps some players and drops others at any rounds count.
        const int ratio = r.between(0, 100) + talent * 3 / 4 + 8 * std::max(26 - age, 0);
        const int starPremium = strength > 160 ? (strength - 160) * (strength - 160) * 20 : 0;
        const int price = std::clamp(salary * ratio / 10 + starPremium, 1, 50000);
        int experience = (age - 16) * r.between(5, 12);
        experience = std::min(experience + r.between(0, 30), 300);

        appendField(out, m_id);
        if (m_shape == MarketListShape::LongSharedNames)
            out.append(u"Константинопольский-");
        out.append(r.pick(names.firstNames));
        out.append(u' ');
        out.append(r.pick(names.roots));
        out.append(r.pick(names.middles));
        out.append(r.pick(names.endings));
        out.append(u'/');
        appendField(out, country.name);
        out.append(m_clubs[r.between(0, int(m_clubs.size()) - 1)]);
        // The ids grow with every player, so the club named after one is the player's own.
        if (m_shape == MarketListShape::DistinctClubs) {
            out.append(u' ');
            appendNumber(out, m_id);
        }
        out.append(u'/');
        appendField(out, m_positions.pick(r));
        appendField(out, age);
        appendField(out, talent);
        appendField(out, salary);
        appendField(out, power);
        appendField(out, health);
        appendField(out, experience);
        appendField(out, price);
        for (int ability = 0; ability < 10; ++ability) {
            // About one level in seven counts as a special ability (above 20).
            const int level = r.percent(15)   ? r.between(21, 40)
                              : r.percent(40) ? 0
                                              : r.between(1, 20);
            appendField(out, level);
        }
        appendNumber(out, r.between(0, 30));
        out.append(u"\r\n");
    }

private:
    Random m_random;
    MarketListShape m_shape;
    WeightedChoice<Country> m_countries;
    QStringList m_clubs;
    WeightedChoice<QStringView> m_positions;
    qint64 m_id;
    int m_maxIdStep;
};

class Cp1251Writer
{
public:
    explicit Cp1251Writer(const QString &path)
        : m_file(path)
    {}

    QString open()
    {
        if (!m_file.open(QIODevice::WriteOnly))
            return m_file.errorString();
        return {};
    }

    QString write(QStringView text)
    {
        const std::optional<QByteArray> bytes = encodeWindows1251(text);
        if (!bytes)
            return QStringLiteral("Text not representable in Windows-1251");
        if (m_file.write(*bytes) != bytes->size())
            return m_file.errorString();
        return {};
    }

    QString commit() { return m_file.commit() ? QString() : m_file.errorString(); }

private:
    QSaveFile m_file;
};

} // namespace

QString writeMarketList(const QString &path, qint64 players, quint64 seed, MarketListShape shape)
{
    // Text is encoded and written in blocks of about this many characters.
    constexpr qsizetype blockSize = 1 << 20;

    Cp1251Writer writer(path);
    QString error = writer.open();
    if (!error.isEmpty())
        return error;

    MarketListGenerator generator(players, seed, shape);
    QString block;
    block.reserve(blockSize + 1024);
    generator.appendHeader(block);
    for (qint64 i = 0; i < players; ++i) {
        generator.appendPlayer(block);
        if (block.size() >= blockSize) {
            error = writer.write(block);
            if (!error.isEmpty())
                return error;
            block.resize(0);
        }
    }
    block.append(u"-999/\r\n");
    error = writer.write(block);
    return error.isEmpty() ? writer.commit() : error;
}

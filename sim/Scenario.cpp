/*
 * Builds Scenario values for the simulator in three ways: a fixed demo scenario, a per-system view
 * with that system's overrides applied, and scenarios read from JSON. JSON parsing goes through
 * Reader, which wraps one object and records only the first error into a shared QString, so a
 * parser can call many getters in a row and check Ok() once. Lists are parsed by ParseEach, which
 * gives each item its own Reader named like "faults[2]". ScenarioFromJson checks ranges after
 * reading and returns nullopt once any error text is set. LoadScenario reads a file and resolves
 * the scenario's file paths against that file's folder.
 */
#include "sim/Scenario.h"

#include "tools/recgen/DemoVehicle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>

namespace sim {

// Parameters are aggregate-initialised as code, format, base, amplitude and periodMs, with an
// optional wave after them. The idle table is sized by the demo channel list, so idle[i] pairs
// with kChannels[i].
Scenario DemoScenario() {
    Scenario s;
    // The demo vehicle's parameters (model 102, system 107) around a warm engine's idle, in the
    // order and formats of its recordings.
    struct Swing {
        double base, amplitude, periodMs;
    };
    constexpr std::array<Swing, recgen::demo::kChannels.size()> idle = {{
        {850, 150, 4000},  // rpm
        {90, 3, 20000},    // °C
        {13.9, 0.2, 7000}, // V
        {450, 380, 2000},  // mV
        {35, 4, 3100},     // kPa
        {12, 3, 2300},     // degrees
        {5, 3, 6000},      // %
        {2.5, 3.5, 13000}, // %
    }};
    for (std::size_t i = 0; i < idle.size(); ++i) {
        const recgen::demo::Channel& c = recgen::demo::kChannels[i];
        s.parameters.push_back(
            {c.code, c.format, idle[i].base, idle[i].amplitude, idle[i].periodMs});
    }
    // The generic OBD system's (700) engine speed, vehicle speed and control-module voltage.
    s.parameters.push_back({0x000C, 0x81, 850, 150, 4000});
    s.parameters.push_back({0x000D, 0x81, 40, 20, 12000});
    s.parameters.push_back({0x0042, 0x12, 13.8, 0.3, 2500});
    // The vehicle's plain parameters: states named by the catalogue, texts, whole numbers.
    const auto with = [&s](std::uint16_t code, std::uint8_t format, auto&& set) {
        SimParameter p;
        p.code = code;
        p.format = format;
        set(p);
        s.parameters.push_back(std::move(p));
    };
    // Each state value is repeated 40 times in values. So states({1, 0}) gives 80 entries: forty
    // 1s followed by forty 0s.
    const auto states = [](std::vector<double> v) {
        return [v](SimParameter& p) {
            p.wave = SimParameter::Wave::Raw;
            for (double x : v)
                p.values.insert(p.values.end(), 40, x); // each state for a few seconds
        };
    };
    const auto text = [](const char* t) {
        return [t](SimParameter& p) {
            p.wave = SimParameter::Wave::Text;
            p.text = t;
        };
    };
    with(101, 0x8F, states({1, 0}));
    with(102, 0x8F, states({1, 1, 0}));
    with(103, 0x6F, text("FLX 3.02"));
    with(104, 0x81, [](SimParameter& p) {
        p.wave = SimParameter::Wave::Constant;
        p.base = 48231;
    });
    with(105, 0x6F, text("0261S04521"));
    with(106, 0x81, [](SimParameter& p) {
        p.base = 40;
        p.amplitude = 20;
        p.periodMs = 12000;
    });
    // What the demo's actuator tests and adjustments watch besides the engine's parameters:
    // two states that change every few seconds and an injector's code.
    SimParameter state{50, 0x8F, 2, 1, 6000, SimParameter::Wave::Step};
    s.parameters.push_back(state);
    state.code = 51;
    state.base = 0;
    state.periodMs = 3000;
    s.parameters.push_back(state);
    // A raw wave takes its values from raw, here one 4-byte value.
    SimParameter injector{60, 0x8E, 0, 0, 5000, SimParameter::Wave::Raw};
    injector.raw = {{0x1A, 0x2B, 0x3C, 0x4D}};
    s.parameters.push_back(injector);
    // Every parameter streamed is one the control unit serves; two pages of them, so that the
    // program's paging is at work too.
    for (const SimParameter& p : s.parameters)
        s.validParams.push_back(p.code);
    s.validParamsPageSize = 8;
    // Faults the demo catalogue describes for the vehicle's injection (group 11): scanner codes
    // 512 and 514 in the packed form of kind 1, and 513 present in that of kind 0.
    s.faults = {
        {1, 0x02, 0x00, 0x02, 0x01, {}, 0, 0},
        {1, 0x02, 0x02, 0x02, 0x01, {}, 0, 0},
        {0, 0x04, 0x01, 0, 0, {}, 0, 0},
    };
    // The demo catalogue's scanner messages: "switch the ignition on" without buttons, shown and
    // then taken away by the scanner; later a question with the buttons "yes" and "no".
    s.messages = {
        {0x52, 3000, 2, 0, 0, 0, 0, {}},
        {0x54, 8000, 2, 0, 0, 0, 0, {}},
        {0x52, 12000, 5, 10, 11, 0, 0, {}},
    };
    // While one of the demo's actuator tests or adjustments works, the scanner says so on the
    // screen's signalling line ("wait for the end of the test").
    for (const std::uint8_t start : {std::uint8_t{0x21}, std::uint8_t{0x28}}) {
        // For each of the two request codes, a reaction sends message 4 under command 0x4F, 300 ms
        // after the request.
        SimReaction r;
        r.request = start;
        r.delayMs = 300;
        r.message.command = 0x4F;
        r.message.message = 4;
        s.reactions.push_back(r);
    }
    // The automatic transmission (system 104) of the demo models answers without faults.
    SimSystem gearbox;
    gearbox.ecuId = "09G927750 AISIN";
    gearbox.faults = std::vector<SimFault>{};
    gearbox.messages = std::vector<SimMessage>{};
    s.systems[104] = gearbox;
    return s;
}

// Starts from a full copy of base and replaces only the fields the system sets. An unknown code
// returns that copy unchanged, and fields not listed here, such as parameters and files, always
// come from base.
Scenario ForSystem(const Scenario& base, std::uint16_t code) {
    Scenario s = base;
    const auto it = base.systems.find(code);
    if (it == base.systems.end())
        return s;
    const SimSystem& o = it->second;
    s.programmeAccepted = o.programmeAccepted.value_or(s.programmeAccepted);
    s.versionBusyCount = o.versionBusyCount.value_or(s.versionBusyCount);
    s.modelAccepted = o.modelAccepted.value_or(s.modelAccepted);
    s.linkAnswer = o.linkAnswer.value_or(s.linkAnswer);
    s.linkSilent = o.linkSilent.value_or(s.linkSilent);
    s.linkDelayMs = o.linkDelayMs.value_or(s.linkDelayMs);
    s.ecuId = o.ecuId.value_or(s.ecuId);
    s.ecuInfo = o.ecuInfo.value_or(s.ecuInfo);
    s.faults = o.faults.value_or(s.faults);
    s.messages = o.messages.value_or(s.messages);
    s.events = o.events.value_or(s.events);
    return s;
}

namespace {

// Reads the members of one JSON object into C++ values, collecting the first error.
class Reader {
public:
    Reader(QJsonObject obj, QString where, QString* error)
        : obj_(std::move(obj)), where_(std::move(where)), error_(error) {}

    // Fails on the first member not in keys, so a misspelt key is reported instead of ignored.
    bool Only(std::initializer_list<const char*> keys) {
        for (auto it = obj_.begin(); it != obj_.end(); ++it) {
            bool known = false;
            for (const char* k : keys)
                known = known || it.key() == QLatin1String(k);
            if (!known)
                return Fail(QStringLiteral("unknown member \"%1\"").arg(it.key()));
        }
        return true;
    }

    // Numbers may be JSON numbers or strings ("0x0310", "775").
    template <typename T> static bool NumberOf(const QJsonValue& v, T& out) {
        // A JSON number is taken as a double. A string is parsed with C-style base prefixes after
        // trimming, so "0x0310" and "775" both work.
        bool ok = false;
        long double value = 0;
        if (v.isDouble()) {
            value = v.toDouble();
            ok = true;
        } else if (v.isString()) {
            const QString text = v.toString().trimmed();
            // Text with a leading minus is parsed as signed, anything else as unsigned, so values
            // above the signed maximum still parse.
            if (text.startsWith(QLatin1String("-")))
                value = text.toLongLong(&ok, 0);
            else
                value = text.toULongLong(&ok, 0);
        }
        // The range check is done in long double before the cast. For example, 300 fails for
        // std::uint8_t, and -1 fails for any unsigned type because lowest() is 0. A fraction that
        // is in range, such as 2.5 for int, passes and is truncated to 2 by the cast.
        if (!ok || value < static_cast<long double>(std::numeric_limits<T>::lowest()) ||
            value > static_cast<long double>(std::numeric_limits<T>::max()))
            return false;
        out = static_cast<T>(value);
        return true;
    }

    // An absent key leaves out untouched and succeeds, so a struct's defaults stand. A key that is
    // present but bad fails.
    template <typename T> bool Num(const char* key, T& out) {
        if (!obj_.contains(QLatin1String(key)))
            return true;
        if (!NumberOf(obj_.value(QLatin1String(key)), out))
            return Fail(QStringLiteral("\"%1\" is not a number in range").arg(QLatin1String(key)));
        return true;
    }

    // A list of codes, each a number or a numeric string that fits T.
    template <typename T> bool Codes(const char* key, std::vector<T>& out) {
        // An absent key reads as an empty array and succeeds. out is appended to, not cleared, and
        // the result is Ok(), so an error recorded earlier also makes this fail.
        for (const QJsonValue v : Array(key)) {
            T code{};
            if (!NumberOf(v, code))
                return Fail(QStringLiteral("\"%1\" holds a value that is not a %2-bit code")
                                .arg(QLatin1String(key))
                                .arg(8 * sizeof(T)));
            out.push_back(code);
        }
        return Ok();
    }

    // Absent keys succeed and leave out untouched; only a real JSON true or false is accepted.
    bool Bool(const char* key, bool& out) {
        if (!obj_.contains(QLatin1String(key)))
            return true;
        const QJsonValue v = obj_.value(QLatin1String(key));
        if (!v.isBool())
            return Fail(QStringLiteral("\"%1\" is not true or false").arg(QLatin1String(key)));
        out = v.toBool();
        return true;
    }

    // The text is converted to Latin-1 bytes, so characters outside Latin-1 do not come through as
    // they were.
    bool Str(const char* key, std::string& out) {
        if (!obj_.contains(QLatin1String(key)))
            return true;
        const QJsonValue v = obj_.value(QLatin1String(key));
        if (!v.isString())
            return Fail(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
        out = v.toString().toLatin1().toStdString();
        return true;
    }

    // A member that is present but not a list records an error yet still returns an empty array.
    // Loops over it then run zero times, and the error surfaces at the next Ok() check.
    QJsonArray Array(const char* key) {
        const QJsonValue v = obj_.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isArray())
            Fail(QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)));
        return v.toArray();
    }

    // A missing member or one that is not an object yields an empty object, so a Reader over it
    // reads nothing and every field keeps its default.
    QJsonObject Object(const char* key) { return obj_.value(QLatin1String(key)).toObject(); }
    QJsonValue Value(const char* key) const { return obj_.value(QLatin1String(key)); }
    bool Has(const char* key) const { return obj_.contains(QLatin1String(key)); }

    // Only the first error is kept, prefixed with where_. It always returns false, so callers can
    // return Fail(...) directly.
    bool Fail(const QString& what) {
        if (error_ && error_->isEmpty())
            *error_ = where_ + QStringLiteral(": ") + what;
        return false;
    }
    // True while the shared string holds no error, which other Readers sharing it may also have
    // set.
    bool Ok() const { return !error_ || error_->isEmpty(); }

private:
    QJsonObject obj_;
    QString where_;
    QString* error_;
};

// Pairs of hexadecimal digits, blanks allowed between them. fromHex skips any other character
// silently, so each one is checked first: a typing error must not become other bytes.
bool ParseHex(const QString& text, Bytes& out) {
    // Only spaces are removed. "0A 1b" becomes the bytes 0x0A 0x1B, while "0A-1B" or "ABC" is
    // refused. out is replaced, and empty text yields no bytes.
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    const bool allHex = std::all_of(digits.begin(), digits.end(), [](QChar c) {
        const QChar up = c.toUpper();
        return (up >= u'0' && up <= u'9') || (up >= u'A' && up <= u'F');
    });
    if (!allHex || digits.size() % 2 != 0)
        return false;
    const QByteArray raw = QByteArray::fromHex(digits.toLatin1());
    out.assign(raw.begin(), raw.end());
    return true;
}

// Stops at the first item that is not an object or that fn rejects, naming items as where[i] in
// error texts. An empty list succeeds.
template <typename T> bool ParseEach(const QJsonArray& list, QString where, QString* error, T fn) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list[i].isObject()) {
            if (error && error->isEmpty())
                *error = QStringLiteral("%1[%2]: not an object").arg(where).arg(i);
            return false;
        }
        Reader r(list[i].toObject(), QStringLiteral("%1[%2]").arg(where).arg(i), error);
        if (!fn(r))
            return false;
    }
    return true;
}

// "path" wins over "hex", and a relative path is resolved against baseDir. With neither, hex is
// empty, so the file's data is empty.
bool ParseFile(Reader& r, const QString& baseDir, QString* error, SimFile& f) {
    std::string path, hex;
    r.Only({"folder", "name", "path", "hex"});
    r.Num("folder", f.folder);
    r.Str("name", f.name);
    r.Str("path", path);
    r.Str("hex", hex);
    if (!r.Ok())
        return false;
    // Reading succeeded, but a file is still refused without a name.
    if (f.name.empty())
        return r.Fail(QStringLiteral("a file needs a name"));
    if (!path.empty()) {
        QFile file(QDir(baseDir).filePath(QString::fromStdString(path)));
        if (!file.open(QIODevice::ReadOnly))
            return r.Fail(QStringLiteral("cannot read %1").arg(file.fileName()));
        const QByteArray data = file.readAll();
        f.data.assign(data.begin(), data.end());
    } else if (!ParseHex(QString::fromStdString(hex), f.data)) {
        return r.Fail(QStringLiteral("\"hex\" is not pairs of hexadecimal digits"));
    }
    (void)error;
    return true;
}

// A "code" member makes the fault kind 3 with its bytes in textCode, and any "kind" is ignored.
// Otherwise kind must be 0 to 2. The numeric fields are read in both cases.
bool ParseFault(Reader& r, SimFault& f) {
    r.Only({"kind", "c1", "c2", "c3", "c4", "code", "status", "extra"});
    std::string code;
    if (r.Has("code")) {
        f.kind = 3;
        r.Str("code", code);
        if (!ParseHex(QString::fromStdString(code), f.textCode) || f.textCode.empty())
            return r.Fail(QStringLiteral("\"code\" is not pairs of hexadecimal digits"));
    } else {
        r.Num("kind", f.kind);
        if (f.kind < 0 || f.kind > 2)
            return r.Fail(QStringLiteral("\"kind\" must be 0, 1 or 2 (or give a text \"code\")"));
    }
    r.Num("c1", f.c1);
    r.Num("c2", f.c2);
    r.Num("c3", f.c3);
    r.Num("c4", f.c4);
    r.Num("status", f.status);
    r.Num("extra", f.extra);
    return r.Ok();
}

// Names are matched exactly, case included; an unknown name fails with that name in the error.
bool ParseAction(Reader& r, const std::string& name, FaultRule::Action& out) {
    static const std::pair<const char*, FaultRule::Action> kNames[] = {
        {"silence", FaultRule::Action::Silence},
        {"garbage", FaultRule::Action::Garbage},
        {"halfFrame", FaultRule::Action::HalfFrame},
        {"badChecksum", FaultRule::Action::BadChecksum},
        {"hangUp", FaultRule::Action::HangUp},
        {"delay", FaultRule::Action::Delay},
        {"replace", FaultRule::Action::Replace}};
    for (const auto& [n, a] : kNames) {
        if (name == n) {
            out = a;
            return true;
        }
    }
    return r.Fail(QStringLiteral("unknown action \"%1\"").arg(QString::fromStdString(name)));
}

// The answer item a rule hits: a number from 0, or "all" or "last".
bool ParseAnswerIndex(Reader& r, const QJsonValue& v, int& out) {
    // A missing "answer" keeps the rule's default. The two words map to FaultRule's special
    // constants, and a number must be 0 or more.
    if (v.isUndefined())
        return true;
    if (v == QJsonValue(QStringLiteral("all")))
        out = FaultRule::kWholeAnswer;
    else if (v == QJsonValue(QStringLiteral("last")))
        out = FaultRule::kLast;
    else if (!Reader::NumberOf(v, out) || out < 0)
        return r.Fail(QStringLiteral("\"answer\" must be \"all\", \"last\" or a number from 0"));
    return true;
}

// The plain getters' errors are checked first, then the action name and the answer index. A
// replace rule uses amount as the command byte to send, which is why amount must fit in 0 to 255.
bool ParseFaultRule(Reader& r, FaultRule& f) {
    std::string action, payload;
    r.Only({"request", "action", "skip", "times", "amount", "answer", "payloadHex"});
    r.Num("request", f.request);
    r.Str("action", action);
    r.Num("skip", f.skip);
    r.Num("times", f.times);
    r.Num("amount", f.amount);
    r.Str("payloadHex", payload);
    if (!r.Ok() || !ParseAction(r, action, f.action) ||
        !ParseAnswerIndex(r, r.Value("answer"), f.answer))
        return false;
    // payloadHex is checked only when present. It must parse as hex and be no longer than
    // kMaxPayload.
    if (r.Has("payloadHex") &&
        (!ParseHex(QString::fromStdString(payload), f.payload) || f.payload.size() > kMaxPayload))
        return r.Fail(QStringLiteral("\"payloadHex\" is not pairs of hexadecimal digits that "
                                     "fit a frame"));
    if (f.action == FaultRule::Action::Replace && (f.amount < 0 || f.amount > 0xFF))
        return r.Fail(QStringLiteral("\"replace\" needs the command to send in \"amount\""));
    return true;
}

// "afterLinkMs", or "afterStreamMs" for a time counted from the link's first 0x31.
bool ParseWhen(Reader& r, int& afterMs, bool& fromStream) {
    // With neither key, the time keeps its default and counts from the link.
    if (r.Has("afterLinkMs") && r.Has("afterStreamMs"))
        return r.Fail(QStringLiteral("give \"afterLinkMs\" or \"afterStreamMs\", not both"));
    fromStream = r.Has("afterStreamMs");
    return r.Num(fromStream ? "afterStreamMs" : "afterLinkMs", afterMs);
}

// command is required. An acknowledgement event may not carry a payload, and without payloadHex
// the payload stays empty because empty text parses to no bytes.
bool ParseEvent(Reader& r, SimEvent& e) {
    std::string payload;
    r.Only({"command", "afterLinkMs", "afterStreamMs", "payloadHex", "ack"});
    if (!r.Has("command"))
        return r.Fail(QStringLiteral("an event needs a \"command\""));
    r.Num("command", e.command);
    ParseWhen(r, e.afterLinkMs, e.fromStream);
    r.Str("payloadHex", payload);
    r.Bool("ack", e.ack);
    if (!r.Ok())
        return false;
    // Only a negative time is refused, whichever of the two keys it came from.
    if (e.afterLinkMs < 0)
        return r.Fail(QStringLiteral("\"%1\" must not be negative")
                          .arg(QLatin1String(e.fromStream ? "afterStreamMs" : "afterLinkMs")));
    if (e.ack && r.Has("payloadHex"))
        return r.Fail(QStringLiteral("an acknowledgement carries no \"payloadHex\""));
    if (!ParseHex(QString::fromStdString(payload), e.payload) || e.payload.size() > kMaxPayload)
        return r.Fail(QStringLiteral("\"payloadHex\" is not pairs of hexadecimal digits that "
                                     "fit a frame"));
    return true;
}

// Accepts 0x46, 0x47, 0x4F, and 0x52 to 0x58 except 0x55.
bool IsMessageCode(std::uint8_t c) {
    return c == 0x46 || c == 0x47 || c == 0x4F || (c >= 0x52 && c <= 0x58 && c != 0x55);
}

// The fields of a message; the caller has named the members it allows.
bool ParseMessage(Reader& r, SimMessage& m) {
    // Absent members keep the message's defaults. The command check runs only after reading
    // succeeded, so a reading error is not replaced by the command error.
    r.Num("command", m.command);
    r.Num("message", m.message);
    r.Num("button1", m.button1);
    r.Num("button2", m.button2);
    r.Num("time", m.time);
    r.Num("dataSize", m.dataSize);
    r.Str("text", m.text);
    if (r.Ok() && !IsMessageCode(m.command))
        return r.Fail(QStringLiteral("\"command\" must be a message code (0x46, 0x47, 0x4F, "
                                     "0x52 to 0x58)"));
    return r.Ok();
}

// request and command are both required, and code may be -1 or any 16-bit code. With payloadHex
// the reaction is raw: only command and payload are kept and the command is not checked as a
// message code. Otherwise the members are read as a message.
bool ParseReaction(Reader& r, SimReaction& x) {
    std::string payload;
    r.Only({"request", "nth", "code", "delayMs", "command", "message", "button1", "button2", "time",
            "dataSize", "text", "payloadHex"});
    if (!r.Has("request") || !r.Has("command"))
        return r.Fail(QStringLiteral("a reaction needs a \"request\" and a \"command\""));
    r.Num("request", x.request);
    r.Num("nth", x.nth);
    r.Num("code", x.code);
    r.Num("delayMs", x.delayMs);
    if (!r.Ok())
        return false;
    if (x.nth < 0 || x.delayMs < 0 || x.code < -1 || x.code > 0xFFFF)
        return r.Fail(QStringLiteral("\"nth\" and \"delayMs\" must not be negative, \"code\" is "
                                     "a 16-bit code"));
    x.raw = r.Has("payloadHex");
    if (!x.raw)
        return ParseMessage(r, x.message);
    r.Num("command", x.message.command);
    r.Str("payloadHex", payload);
    if (!r.Ok() || !ParseHex(QString::fromStdString(payload), x.payload) ||
        x.payload.size() > kMaxPayload)
        return r.Fail(QStringLiteral("\"payloadHex\" is not pairs of hexadecimal digits that "
                                     "fit a frame"));
    return true;
}

// Missing members keep the parameter's defaults. The wave name, values and rawHex are read after
// the plain fields.
bool ParseParameter(Reader& r, SimParameter& p) {
    using Wave = SimParameter::Wave;
    static const std::pair<const char*, Wave> kWaves[] = {
        {"sine", Wave::Sine}, {"counter", Wave::Counter}, {"constant", Wave::Constant},
        {"step", Wave::Step}, {"raw", Wave::Raw},         {"text", Wave::Text}};
    r.Only({"code", "format", "base", "amplitude", "periodMs", "wave", "values", "rawHex", "text",
            "textInOneFrame"});
    std::string wave;
    r.Num("code", p.code);
    r.Num("format", p.format);
    r.Num("base", p.base);
    r.Num("amplitude", p.amplitude);
    r.Num("periodMs", p.periodMs);
    r.Str("wave", wave);
    r.Str("text", p.text);
    r.Bool("textInOneFrame", p.textInOneFrame);
    if (!r.Ok())
        return false;
    // A zero or negative period is refused because it is used as the length of a wave's cycle.
    if (p.periodMs <= 0)
        return r.Fail(QStringLiteral("\"periodMs\" must be above 0"));
    // Without "wave" the parameter keeps its default wave; an unknown name is an error.
    if (r.Has("wave")) {
        const auto it = std::find_if(std::begin(kWaves), std::end(kWaves),
                                     [&](const auto& w) { return wave == w.first; });
        if (it == std::end(kWaves))
            return r.Fail(QStringLiteral("unknown wave \"%1\"").arg(QString::fromStdString(wave)));
        p.wave = it->second;
    }
    // JSON has no NaN nor infinity: these come as texts.
    for (const QJsonValue v : r.Array("values")) {
        const QString word = v.toString();
        if (v.isDouble())
            p.values.push_back(v.toDouble());
        else if (word == QLatin1String("nan"))
            p.values.push_back(std::numeric_limits<double>::quiet_NaN());
        else if (word == QLatin1String("inf") || word == QLatin1String("-inf"))
            p.values.push_back(word.startsWith(u'-') ? -std::numeric_limits<double>::infinity()
                                                     : std::numeric_limits<double>::infinity());
        else
            return r.Fail(QStringLiteral("\"values\" holds numbers, \"nan\", \"inf\" or "
                                         "\"-inf\""));
    }
    // Each rawHex entry must be a string of exactly 4 bytes, for example "1A2B3C4D".
    for (const QJsonValue v : r.Array("rawHex")) {
        Bytes value;
        if (!v.isString() || !ParseHex(v.toString(), value) || value.size() != 4)
            return r.Fail(QStringLiteral("\"rawHex\" holds 4 bytes each, as 8 hexadecimal "
                                         "digits"));
        p.raw.push_back(std::move(value));
    }
    // A text wave is accepted only with format 0x60 or 0x6F.
    if (p.wave == Wave::Text && p.format != 0x60 && p.format != 0x6F)
        return r.Fail(QStringLiteral("wave \"text\" needs format 0x60 or 0x6F"));
    return r.Ok();
}

// The action is looked up after the plain reads. everyN and amount must both be 1 or more.
bool ParseStreamFault(Reader& r, StreamFault& f) {
    static const std::pair<const char*, StreamFault::Action> kNames[] = {
        {"badChecksum", StreamFault::Action::BadChecksum},
        {"garbage", StreamFault::Action::Garbage},
        {"halfFrame", StreamFault::Action::HalfFrame}};
    std::string action;
    r.Only({"action", "everyN", "amount"});
    r.Str("action", action);
    r.Num("everyN", f.everyN);
    r.Num("amount", f.amount);
    if (!r.Ok())
        return false;
    const auto it = std::find_if(std::begin(kNames), std::end(kNames),
                                 [&](const auto& n) { return action == n.first; });
    if (it == std::end(kNames))
        return r.Fail(QStringLiteral("unknown action \"%1\"").arg(QString::fromStdString(action)));
    f.action = it->second;
    if (f.everyN < 1 || f.amount < 1)
        return r.Fail(QStringLiteral("\"everyN\" and \"amount\" must be 1 or more"));
    return true;
}

// A message sent on its own at a time: after the link became active or after the stream started.
bool ParseTimedMessage(Reader& r, SimMessage& m) {
    // An error from ParseWhen stays in the shared error text, and ParseMessage's final Ok()
    // reports it.
    r.Only({"command", "afterLinkMs", "afterStreamMs", "message", "button1", "button2", "time",
            "dataSize", "text"});
    ParseWhen(r, m.afterLinkMs, m.fromStream);
    return ParseMessage(r, m);
}

// "linkAnswer": a command code, or "none" for a link request that is never answered.
bool ParseLinkAnswer(Reader& r, std::uint8_t& answer, bool& silent) {
    // An absent member leaves both outputs untouched. Any other value clears silent and must be a
    // number that fits a byte, so "0x41" gives 0x41 and 300 fails.
    const QJsonValue v = r.Value("linkAnswer");
    if (v.isUndefined())
        return true;
    if (v.isString() && v.toString() == QLatin1String("none")) {
        silent = true;
        return true;
    }
    silent = false;
    return r.Num("linkAnswer", answer);
}

template <typename T, typename Fn>
bool ParseList(Reader& r, const char* key, QString* err, std::optional<std::vector<T>>& out,
               Fn parseOne) {
    // out is left empty when the key is absent, so the system inherits the base list. A present
    // key, even with an empty list, sets out and so overrides the base list.
    if (!r.Has(key))
        return true;
    out.emplace();
    return ParseEach(r.Array(key), QString::fromLatin1(key), err, [&](Reader& item) {
        T value;
        if (!parseOne(item, value))
            return false;
        out->push_back(std::move(value));
        return true;
    });
}

// Each override is set only when its key is present and valid, and keys left out stay unset so
// ForSystem keeps the base values. linkAnswer "none" sets linkSilent to true and leaves linkAnswer
// unset, while a number sets linkSilent to false and stores the answer.
bool ParseSystem(Reader& r, QString* err, SimSystem& sys) {
    r.Only({"programmeAccepted", "versionBusyCount", "modelAccepted", "linkAnswer", "linkDelayMs",
            "ecuId", "ecuInfo", "faults", "messages", "events"});
    const auto flag = [&r](const char* key, std::optional<bool>& out) {
        bool v = false;
        if (r.Has(key) && r.Bool(key, v))
            out = v;
    };
    const auto number = [&r](const char* key, std::optional<int>& out) {
        int v = 0;
        if (r.Has(key) && r.Num(key, v))
            out = v;
    };
    const auto text = [&r](const char* key, std::optional<std::string>& out) {
        std::string v;
        if (r.Has(key) && r.Str(key, v))
            out = v;
    };
    flag("programmeAccepted", sys.programmeAccepted);
    number("versionBusyCount", sys.versionBusyCount);
    flag("modelAccepted", sys.modelAccepted);
    number("linkDelayMs", sys.linkDelayMs);
    text("ecuId", sys.ecuId);
    text("ecuInfo", sys.ecuInfo);
    if (r.Has("linkAnswer")) {
        std::uint8_t answer = 0x40;
        bool silent = false;
        if (ParseLinkAnswer(r, answer, silent)) {
            sys.linkSilent = silent;
            if (!silent)
                sys.linkAnswer = answer;
        }
    }
    if (!r.Ok())
        return false;
    // The lists are parsed in order, and the first list that fails stops the rest.
    return ParseList(r, "faults", err, sys.faults,
                     [](Reader& item, SimFault& f) { return ParseFault(item, f); }) &&
           ParseList(r, "messages", err, sys.messages,
                     [](Reader& item, SimMessage& m) { return ParseTimedMessage(item, m); }) &&
           ParseList(r, "events", err, sys.events,
                     [](Reader& item, SimEvent& e) { return ParseEvent(item, e); });
}

bool ParseTransferAction(Reader& r, const std::string& name, TransferFault::Action& out) {
    // Names are matched exactly; anything else fails with the name in the error.
    if (name == "stall")
        out = TransferFault::Action::Stall;
    else if (name == "hangUp")
        out = TransferFault::Action::HangUp;
    else if (name == "corrupt")
        out = TransferFault::Action::Corrupt;
    else
        return r.Fail(QStringLiteral("unknown action \"%1\"").arg(QString::fromStdString(name)));
    return true;
}

} // namespace

std::optional<Scenario> ScenarioFromJson(const QByteArray& json, const QString& baseDir,
                                         QString* error) {
    // err always points at a string, the caller's or a local one. It is cleared first, because
    // Reader keeps only the first error and would otherwise keep an old one.
    QString localError;
    QString* err = error ? error : &localError;
    err->clear();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        *err = QStringLiteral("not a JSON object: %1").arg(parseError.errorString());
        return std::nullopt;
    }
    Scenario s;
    Reader top(doc.object(), QStringLiteral("scenario"), err);
    // Every top-level key must be one of these; any other key fails the scenario.
    top.Only({"identity",
              "files",
              "programmeAccepted",
              "versionBusyCount",
              "programmeVersion",
              "modelAccepted",
              "adapterError",
              "linkAnswer",
              "linkDelayMs",
              "validParams",
              "validParamsPageSize",
              "ecuId",
              "ecuInfo",
              "faults",
              "parameters",
              "refusedParameters",
              "streamIntervalMs",
              "recordsPerFrame",
              "saturate",
              "streamTrailingBytes",
              "streamFaults",
              "streamPauseAfterMs",
              "streamPauseMs",
              "hangUpAfterStreamMs",
              "stopNeverAcked",
              "stopLagMs",
              "messages",
              "events",
              "reactions",
              "actuatorEnd",
              "refusedActuators",
              "refusedAdjustments",
              "unavailableRequests",
              "servedWithoutLink",
              "answerDelayMs",
              "paced",
              "faultRules",
              "transferFaults",
              "systems"});

    // A missing identity object reads as empty, so every identity field keeps its default.
    Reader id(top.Object("identity"), QStringLiteral("identity"), err);
    id.Only({"serial", "firmware", "deviceType", "servicePack", "language", "fsIntegrity",
             "company", "uuid"});
    id.Num("serial", s.identity.serial);
    id.Num("firmware", s.identity.firmware);
    id.Num("deviceType", s.identity.deviceType);
    id.Num("servicePack", s.identity.servicePack);
    id.Num("language", s.identity.language);
    id.Num("fsIntegrity", s.identity.fsIntegrity);
    id.Num("company", s.identity.company);
    id.Num("uuid", s.identity.uuid);

    top.Bool("programmeAccepted", s.programmeAccepted);
    top.Num("versionBusyCount", s.versionBusyCount);
    top.Str("programmeVersion", s.programmeVersion);
    top.Bool("modelAccepted", s.modelAccepted);
    top.Bool("adapterError", s.adapterError);
    ParseLinkAnswer(top, s.linkAnswer, s.linkSilent);
    top.Num("linkDelayMs", s.linkDelayMs);
    top.Num("validParamsPageSize", s.validParamsPageSize);
    top.Str("ecuId", s.ecuId);
    top.Str("ecuInfo", s.ecuInfo);
    top.Num("streamIntervalMs", s.streamIntervalMs);
    top.Num("recordsPerFrame", s.recordsPerFrame);
    top.Bool("saturate", s.saturate);
    top.Num("streamTrailingBytes", s.streamTrailingBytes);
    top.Num("streamPauseAfterMs", s.streamPauseAfterMs);
    top.Num("streamPauseMs", s.streamPauseMs);
    top.Num("hangUpAfterStreamMs", s.hangUpAfterStreamMs);
    top.Bool("stopNeverAcked", s.stopNeverAcked);
    top.Num("stopLagMs", s.stopLagMs);
    top.Num("answerDelayMs", s.answerDelayMs);
    top.Num("actuatorEnd", s.actuatorEnd);
    top.Bool("paced", s.paced);
    // Type errors are reported before the range checks below, which assume the values were read.
    if (!top.Ok())
        return std::nullopt;
    // streamIntervalMs must be at least 1; the other delays and counts may be 0 but not negative.
    if (s.streamIntervalMs < 1 || s.linkDelayMs < 0 || s.answerDelayMs < 0 ||
        s.versionBusyCount < 0 || s.streamPauseMs < 0 || s.stopLagMs < 0) {
        top.Fail(QStringLiteral("delays and counts must not be negative"));
        return std::nullopt;
    }
    if (s.actuatorEnd != 0 && s.actuatorEnd != 0x43 && s.actuatorEnd != 0x45) {
        top.Fail(QStringLiteral("\"actuatorEnd\" must be 0x43, 0x45 or 0"));
        return std::nullopt;
    }
    // The code lists are read in this order, and the first bad entry stops the rest.
    if (!top.Codes("validParams", s.validParams) ||
        !top.Codes("unavailableRequests", s.unavailableRequests) ||
        !top.Codes("servedWithoutLink", s.servedWithoutLink) ||
        !top.Codes("refusedActuators", s.refusedActuators) ||
        !top.Codes("refusedAdjustments", s.refusedAdjustments) ||
        !top.Codes("refusedParameters", s.refusedParameters))
        return std::nullopt;
    if (s.recordsPerFrame < 1 || s.recordsPerFrame > kMaxStreamRecords) {
        top.Fail(QStringLiteral("\"recordsPerFrame\" must be 1 to %1").arg(kMaxStreamRecords));
        return std::nullopt;
    }
    constexpr int kMaxTrailing = static_cast<int>(kMaxPayload) - 2 - 7; // one record still fits
    if (s.streamTrailingBytes < 0 || s.streamTrailingBytes > kMaxTrailing) {
        top.Fail(QStringLiteral("\"streamTrailingBytes\" must be 0 to %1").arg(kMaxTrailing));
        return std::nullopt;
    }
    if (s.validParamsPageSize < 1 || s.validParamsPageSize > kMaxValidParamsPageSize) {
        top.Fail(
            QStringLiteral("\"validParamsPageSize\" must be 1 to %1").arg(kMaxValidParamsPageSize));
        return std::nullopt;
    }
    // With page size p, at most kMaxValidParamPages times p codes are allowed. If the limit were 3
    // pages with a page size of 8, then 25 codes would be refused.
    if (s.validParams.size() > static_cast<std::size_t>(kMaxValidParamPages) *
                                   static_cast<std::size_t>(s.validParamsPageSize)) {
        top.Fail(
            QStringLiteral("\"validParams\" needs more than %1 pages").arg(kMaxValidParamPages));
        return std::nullopt;
    }

    // The && chain parses the lists in this order and stops at the first one that fails, so later
    // lists are not read.
    bool ok = ParseEach(top.Array("files"), QStringLiteral("files"), err,
                        [&](Reader& r) {
                            SimFile f;
                            if (!ParseFile(r, baseDir, err, f))
                                return false;
                            s.files.push_back(std::move(f));
                            return true;
                        }) &&
              ParseEach(top.Array("faults"), QStringLiteral("faults"), err,
                        [&](Reader& r) {
                            SimFault f;
                            if (!ParseFault(r, f))
                                return false;
                            s.faults.push_back(std::move(f));
                            return true;
                        }) &&
              ParseEach(top.Array("parameters"), QStringLiteral("parameters"), err,
                        [&](Reader& r) {
                            SimParameter p;
                            if (!ParseParameter(r, p))
                                return false;
                            s.parameters.push_back(std::move(p));
                            return true;
                        }) &&
              ParseEach(top.Array("streamFaults"), QStringLiteral("streamFaults"), err,
                        [&](Reader& r) {
                            StreamFault f;
                            if (!ParseStreamFault(r, f))
                                return false;
                            s.streamFaults.push_back(f);
                            return true;
                        }) &&
              ParseEach(top.Array("messages"), QStringLiteral("messages"), err,
                        [&](Reader& r) {
                            SimMessage m;
                            if (!ParseTimedMessage(r, m))
                                return false;
                            s.messages.push_back(m);
                            return true;
                        }) &&
              ParseEach(top.Array("reactions"), QStringLiteral("reactions"), err,
                        [&](Reader& r) {
                            SimReaction x;
                            if (!ParseReaction(r, x))
                                return false;
                            s.reactions.push_back(std::move(x));
                            return true;
                        }) &&
              ParseEach(top.Array("events"), QStringLiteral("events"), err,
                        [&](Reader& r) {
                            SimEvent e;
                            if (!ParseEvent(r, e))
                                return false;
                            s.events.push_back(std::move(e));
                            return true;
                        }) &&
              ParseEach(top.Array("faultRules"), QStringLiteral("faultRules"), err,
                        [&](Reader& r) {
                            FaultRule f;
                            if (!ParseFaultRule(r, f))
                                return false;
                            s.faultRules.push_back(std::move(f));
                            return true;
                        }) &&
              ParseEach(top.Array("transferFaults"), QStringLiteral("transferFaults"), err,
                        [&](Reader& r) {
                            TransferFault f;
                            std::string action;
                            // Transfer faults are read inline. A bad action records an error and
                            // the fault is not added, and the result is Ok() so that error stops
                            // the chain.
                            r.Only({"file", "atByte", "action"});
                            r.Str("file", f.fileName);
                            r.Num("atByte", f.atByte);
                            r.Str("action", action);
                            if (r.Ok() && ParseTransferAction(r, action, f.action))
                                s.transferFaults.push_back(f);
                            return r.Ok();
                        });
    // Keys are system codes as text, read through NumberOf, so "0x68" and "104" name the same
    // code. Two keys for the same code parse into one SimSystem, and the later key overrides the
    // fields it sets. A value that is not an object becomes an empty system.
    const QJsonObject systems = top.Object("systems");
    for (auto it = systems.begin(); ok && it != systems.end(); ++it) {
        std::uint16_t code = 0;
        if (!Reader::NumberOf(QJsonValue(it.key()), code)) {
            top.Fail(QStringLiteral("\"systems\" key \"%1\" is not a system code").arg(it.key()));
            return std::nullopt;
        }
        Reader r(it.value().toObject(), QStringLiteral("systems.") + it.key(), err);
        ok = ParseSystem(r, err, s.systems[code]);
    }
    // Returns nullopt if any list, any system or the top-level reader recorded an error.
    if (!ok || !top.Ok())
        return std::nullopt;
    return s;
}

// An unreadable file gets its own error text. Otherwise the file's absolute folder becomes baseDir
// for the "path" entries of "files".
std::optional<Scenario> LoadScenario(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return std::nullopt;
    }
    return ScenarioFromJson(file.readAll(), QFileInfo(path).absolutePath(), error);
}

} // namespace sim

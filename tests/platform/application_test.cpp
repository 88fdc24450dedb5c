/*
 * Checks what a program built on the global Application calls itself, how it starts, runs and
 * stops, and how it reports failure. Functions that only turn input into text or a request are
 * tested from tables, one named row per case. The lifecycle tests drive Application inside this
 * process and share it, so components and forms made in one test are freed before it ends. Run()
 * also destroys Qt's application object, which is why tests that need Qt call Initialize()
 * themselves. A failure that ends the process is provoked in a child program, whose output and
 * exit code are then examined.
 */
#include "platform/application.h"

#include <dlfcn.h>

#include <gtest/gtest.h>
#include <ostream>

#include <QApplication>
#include <QDeadlineTimer>
#include <QIcon>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/application_error.h"
#include "platform/exception.h"
#include "platform/form.h"
#include "platform/program.h"
#include "support/message_box_watch.h"

namespace {

// Lets Qt handle events until the condition holds or ten seconds have passed. The condition is
// tested before the first pass, so one that already holds handles no events. It is called
// repeatedly and once more at the end, so it should have no side effects.
template <class Condition>
bool ProcessEventsUntil(Condition condition) {
  QDeadlineTimer deadline(10000);
  // The 20 ms are an upper limit for one pass, not a sleep: without pending events the call
  // returns at once and the loop goes round again.
  while (!condition() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asked again rather than returning true or false from the loop, because the last pass may have
  // met the condition just as the time ran out.
  return condition();
}

struct TitleCase {
  const char* name;
  const char* path;
  const char* title;
  // Rows that leave this out depend on the locale being installed. An unknown locale is expected
  // to count as ASCII, which would make the Accented, Greek and Cyrillic rows fail.
  const char* locale = "C.UTF-8";
};

// gtest would otherwise print every row as raw bytes.
void PrintTo(const TitleCase& row, std::ostream* out) { *out << row.name; }

class Title : public testing::TestWithParam<TitleCase> {};

TEST_P(Title, FollowsTheProgramFileName) {
  EXPECT_EQ(TitleFromProgramFileName(GetParam().path, GetParam().locale), GetParam().title);
}

// "/opt/SMOOTH.Bin" loses its directory, is cut at the first dot to "SMOOTH", keeps its first
// character and has the rest lowered: "Smooth". In FirstIsNoCharacter the byte FF is that first
// character, so the S after it is lowered too. When adding rows, note that a \x escape swallows
// every hex digit after it, so a letter from A to F behind such a byte needs a split literal.
INSTANTIATE_TEST_SUITE_P(
    Table, Title,
    testing::Values(TitleCase{"Example", "/opt/SMOOTH.Bin", "Smooth"},
                    TitleCase{"Plain", "/usr/bin/smoothing", "smoothing"},
                    TitleCase{"FirstKeptRestLowered", "SMOOTHING.EXE", "Smoothing"},
                    TitleCase{"FirstDotCuts", "/usr/local/bin/Smoothing.2.EXE", "Smoothing"},
                    TitleCase{"DotInDirectory", "/a.b/Prog", "Prog"},
                    TitleCase{"NoDirectory", "Smoothing", "Smoothing"},
                    TitleCase{"OneLetter", "/bin/Q", "Q"},
                    TitleCase{"LowerFirstStays", "/bin/sMOOTHING", "smoothing"},
                    TitleCase{"LeadingDot", "/home/.hidden", ""}, TitleCase{"Empty", "", ""},
                    // Unicode letters, the first one of more than one byte.
                    TitleCase{"Accented", "/bin/\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\xA9"},
                    TitleCase{"Greek", "/bin/\xCE\xA3\xCE\x9F\xCE\xA6", "\xCE\xA3\xCE\xBF\xCF\x86"},
                    TitleCase{"Cyrillic", "/bin/\xD0\x9F\xD0\xA0\xD0\x9E",
                              "\xD0\x9F\xD1\x80\xD0\xBE"},
                    // Bytes that are no character are kept, each counting as one.
                    TitleCase{"ByteThatIsNoCharacter", "/bin/SM\xFFOOTH", "Sm\xFFooth"},
                    TitleCase{"CharacterCutShort", "/bin/SMOOTH\xC3", "Smooth\xC3"},
                    TitleCase{"FirstIsNoCharacter", "/bin/\xFFSMOOTH", "\xFFsmooth"},
                    // Where only ASCII is a character, other bytes are kept.
                    TitleCase{"AsciiLocale", "/bin/\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89", "C"},
                    TitleCase{"UnknownLocaleIsAscii", "/bin/\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89",
                              "xx_XX.UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FullStopCase {
  const char* name;
  const char* message;
  const char* shown;
};

void PrintTo(const FullStopCase& row, std::ostream* out) { *out << row.name; }

class FullStop : public testing::TestWithParam<FullStopCase> {};

// The last byte decides. '.' is code 46, so '/' (47) and '?' (63) get a full stop, while '-' (45),
// ')' (41), '!' (33) and a space (32) do not, and '.' itself is not doubled.
TEST_P(FullStop, IsAppendedAfterCodesAboveFullStop) {
  EXPECT_EQ(MessageWithFullStop(GetParam().message), GetParam().shown);
}

// NonAscii ends in byte A9, which is 169 only when read as unsigned; as a signed char it would be
// negative and get no full stop. Empty has no last byte to look at and must stay empty.
INSTANTIATE_TEST_SUITE_P(
    Table, FullStop,
    testing::Values(FullStopCase{"Letter", "abc", "abc."}, FullStopCase{"FullStop", "abc.", "abc."},
                    FullStopCase{"Bang", "abc!", "abc!"}, FullStopCase{"Paren", "abc)", "abc)"},
                    FullStopCase{"Question", "abc?", "abc?."},
                    FullStopCase{"Digit", "line 3", "line 3."}, FullStopCase{"Minus", "a-", "a-"},
                    FullStopCase{"Slash", "a/", "a/."}, FullStopCase{"Space", "a ", "a "},
                    FullStopCase{"NonAscii", "caf\xC3\xA9", "caf\xC3\xA9."},
                    FullStopCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct StartupCase {
  const char* name;
  // Includes the program's name as element 0, as argv does.
  std::vector<std::string> commandLine;
  StartupRequest request;
};

void PrintTo(const StartupCase& row, std::ostream* out) { *out << row.name; }

class Startup : public testing::TestWithParam<StartupCase> {};

TEST_P(Startup, TakesOnlyTheTwoToolkitOptions) {
  EXPECT_EQ(StartupRequestFromCommandLine(GetParam().commandLine), GetParam().request);
}

// Options match as a whole and by case, the last match wins and everything else is ignored.
// Element 0 is skipped, so a program named "-iconic" asks for nothing, and the Empty row demands
// that a list without even that element is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, Startup,
    testing::Values(
        StartupCase{"NoArguments", {"smoothing"}, StartupRequest::kNormal},
        StartupCase{"Empty", {}, StartupRequest::kNormal},
        StartupCase{"Maximized", {"smoothing", "-maximized"}, StartupRequest::kMaximized},
        StartupCase{"Iconic", {"smoothing", "-iconic"}, StartupRequest::kMinimized},
        StartupCase{"AmongOthers", {"smoothing", "x", "-iconic", "-y"}, StartupRequest::kMinimized},
        StartupCase{"LastWins", {"smoothing", "-iconic", "-maximized"}, StartupRequest::kMaximized},
        StartupCase{
            "LastWinsOtherWay", {"smoothing", "-maximized", "-iconic"}, StartupRequest::kMinimized},
        StartupCase{"ProgramNameIsNoRequest", {"-iconic"}, StartupRequest::kNormal},
        StartupCase{"BritishSpelling", {"smoothing", "-maximised"}, StartupRequest::kNormal},
        StartupCase{"DoubleDash", {"smoothing", "--iconic"}, StartupRequest::kNormal},
        StartupCase{"CaseMatters", {"smoothing", "-MAXIMIZED"}, StartupRequest::kNormal},
        StartupCase{"WithValue", {"smoothing", "-iconic=1"}, StartupRequest::kNormal}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Program, KnowsItsFileAndCommandLineWithoutBeingTold) {
  // GetArgvs() holds the arguments as InitGoogleTest received them, before it removed its own
  // flags from argv, so this also holds when the test is started with a filter.
  EXPECT_EQ(ProgramCommandLine(), testing::internal::GetArgvs());
  const std::string path = ProgramFilePath();
  EXPECT_TRUE(path.starts_with("/")) << path;
  // Both this and the file name below are tied to the name of the test binary and change with it.
  EXPECT_TRUE(path.ends_with("/application_test")) << path;
  EXPECT_EQ(ProgramFileName(), "application_test");
}

// The exception is thrown while Qt dispatches a timer, beneath processEvents(). It has to end in
// one message box instead of travelling up through the event loop into the test.
TEST(DefaultHandlerInQt, CatchesAnExceptionFromQtsEventHandling) {
  Application->Initialize();
  bool fired = false;
  const auto seen = MessageBoxesShownDuring([&] {
    QTimer::singleShot(0, [&] {
      // Set before the throw, since nothing after it runs; otherwise the wait below would last
      // until its deadline.
      fired = true;
      throw EReadError("From a timer");
    });
    EXPECT_TRUE(ProcessEventsUntil([&] { return fired; }));
  });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, Application->Title());
  EXPECT_EQ(seen[0].text, "From a timer.");
  EXPECT_EQ(seen[0].icon, QMessageBox::Critical);

  // A second timer shows that events are still dispatched after the exception was caught. Waiting
  // for it also keeps the captured local alive until the callback has run.
  bool later = false;
  QTimer::singleShot(0, [&] { later = true; });
  EXPECT_TRUE(ProcessEventsUntil([&] { return later; }));
}

TEST(ApplicationObject, CarriesTheIconAndNoDisplayName) {
  Application->Initialize();
  EXPECT_FALSE(QApplication::windowIcon().isNull());
  EXPECT_EQ(QApplication::applicationName().toStdString(), Application->Title());
  // Qt returns the application name when no display name was set, so an unset one need not read as
  // empty and both answers are accepted.
  EXPECT_TRUE(QGuiApplication::applicationDisplayName().isEmpty() ||
              QGuiApplication::applicationDisplayName() == QApplication::applicationName());
}

// Records its name when it is destroyed, which makes the order of destruction visible. The log is
// held by reference and must outlive the component.
class Owned : public TComponent {
 public:
  Owned(TComponent* owner, std::vector<std::string>& log, std::string name)
      : TComponent(owner), log_(log) {
    SetName(std::move(name));
  }
  // Name() can still be read here because the TComponent part is destroyed only after this body.
  ~Owned() override { log_.push_back(Name()); }

 private:
  std::vector<std::string>& log_;
};

TEST(ApplicationRun, EndsOnTerminateAndTakesEverythingDown) {
  Application->Initialize();
  std::vector<std::string> freed;
  // Never deleted here: Application is the owner, and Run() frees both on its way out, in the
  // order they were created.
  new Owned(Application, freed, "first");
  new Owned(Application, freed, "second");
  bool looped = false;
  QTimer::singleShot(0, [&] {
    looped = true;
    Application->Terminate();
  });
  Application->Run();
  EXPECT_TRUE(looped);
  EXPECT_EQ(freed, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(Application->ComponentCount(), 0);
  // After Run() there is no Qt application object left, so code that needs one has to initialize
  // again first.
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

// A request to end made before Run() must not be forgotten. The zero timer would fire in the first
// pass of the loop, so its flag staying false shows that no pass took place, yet the teardown
// still happens.
TEST(ApplicationRun, TerminateBeforeRunSkipsTheLoop) {
  Application->Initialize();
  Application->Terminate();
  bool looped = false;
  QTimer::singleShot(0, [&] { looped = true; });
  Application->Run();
  EXPECT_FALSE(looped);
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

class TPlainForm : public TForm {
 public:
  using TForm::TForm;
  static const TPublished Published;
};
// The name selects the stored description the form is read from; the empty lists mean that it
// binds no fields or handlers.
const TPublished TPlainForm::Published{"TPlainForm", {}, {}};

TEST(ApplicationForms, FirstFormIsTheMainFormUntilItGoes) {
  TPlainForm* first = nullptr;
  TPlainForm* second = nullptr;
  Application->CreateForm(first);
  Application->CreateForm(second);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Application->MainForm(), first);
  EXPECT_EQ(first->Owner(), Application);
  // The test sets no caption, so this text has to come from the stored description.
  EXPECT_EQ(first->Caption(), "Plain");
  EXPECT_FALSE(first->Visible());

  delete first;
  // The second form is still alive but does not move up; the place stays empty until the next form
  // is created.
  EXPECT_EQ(Application->MainForm(), nullptr);
  TPlainForm* third = nullptr;
  Application->CreateForm(third);
  EXPECT_EQ(Application->MainForm(), third);
  // Freed by hand because Run() is not called here. Leftovers would upset the next test, which
  // expects no main form and a component count of 0.
  delete second;
  delete third;
}

class TBrokenForm : public TForm {
 public:
  using TForm::TForm;
  static const TPublished Published;
};
const TPublished TBrokenForm::Published{"TBrokenForm", {}, {}};

TEST(ApplicationForms, FailedCreationLeavesTheReferenceEmpty) {
  // Starts as a non-null value that is never dereferenced, so finding it null afterwards proves
  // that CreateForm cleared it and did not merely leave it alone.
  TBrokenForm* form = reinterpret_cast<TBrokenForm*>(&form);
  EXPECT_THROW(Application->CreateForm(form), EReadError);
  EXPECT_EQ(form, nullptr);
  EXPECT_EQ(Application->MainForm(), nullptr);
  // The form registers with its owner before its description is read, so the failure has to take
  // it out again.
  EXPECT_EQ(Application->ComponentCount(), 0);
}

struct ErrorTextCase {
  const char* name;
  const char* className;
  // Without a value the text says "at an unknown place" instead of giving a number.
  std::optional<std::uintptr_t> address;
  bool withWhere;
  const char* message;
  std::string text;
};

void PrintTo(const ErrorTextCase& row, std::ostream* out) { *out << row.name; }

// The location is taken inside this function, so it carries this line and the name "Here", not the
// line of the constant below.
std::source_location Here() { return std::source_location::current(); }
const std::source_location kWhere = Here();

class ApplicationErrorMessage : public testing::TestWithParam<ErrorTextCase> {};

TEST_P(ApplicationErrorMessage, NamesClassModulePlaceAndMessage) {
  EXPECT_EQ(ApplicationErrorText(GetParam().className, "smoothing", GetParam().address,
                                 GetParam().withWhere ? &kWhere : nullptr, GetParam().message),
            GetParam().text);
}

// Takes the line from kWhere, so edits above do not break the expected texts; it must stay below
// kWhere, which has to be initialized first. The path is written out and changes if the file
// moves.
const std::string kHere = "tests/platform/application_test.cpp:" + std::to_string(kWhere.line());

// Addresses appear in hex without padding. The message follows a blank line and obeys the full
// stop rule, so "bad" becomes "bad." and "boom!" stays; an empty message leaves out the blank line
// as well.
INSTANTIATE_TEST_SUITE_P(
    Table, ApplicationErrorMessage,
    testing::Values(
        ErrorTextCase{"AddressAndRecordedPlace", "EReadError", 0x1d2f4, true, "TForm1 line 3: bad",
                      "Exception EReadError in module smoothing at 0x1d2f4 (" + kHere +
                          ", Here).\n\nTForm1 line 3: bad."},
        ErrorTextCase{"AddressOnly", "std::bad_alloc", 0xa1b, false, "std::bad_alloc",
                      "Exception std::bad_alloc in module smoothing at 0xa1b.\n\nstd::bad_alloc."},
        ErrorTextCase{"LargeAddress", "int", 0xffffffffffffffff, false, "",
                      "Exception int in module smoothing at 0xffffffffffffffff."},
        ErrorTextCase{"RecordedPlaceOnly", "EReadError", std::nullopt, true, "bad",
                      "Exception EReadError in module smoothing at an unknown place (" + kHere +
                          ", Here).\n\nbad."},
        ErrorTextCase{"Unknown", "std::runtime_error", std::nullopt, false, "boom!",
                      "Exception std::runtime_error in module smoothing at an unknown "
                      "place.\n\nboom!"},
        ErrorTextCase{"NoMessage", "int", std::nullopt, false, "",
                      "Exception int in module smoothing at an unknown place."}),
    [](const auto& info) { return std::string(info.param.name); });

// The file that the test itself has loaded `code` from.
std::string ModuleFileOf(const void* code) {
  Dl_info info;
  // dladdr returns 0 on failure, unlike many C calls where 0 means success.
  if (dladdr(code, &info) == 0 || info.dli_fname == nullptr) return "";
  return info.dli_fname;
}

// What addr2line finds at `address` in `file`: the function's name, from the symbol table.
std::string FunctionAt(const std::string& file, const std::string& address) {
  QProcess addr2line;
  // With -f the function's name comes on a line before the source position, and -C demangles it.
  // Only that first line is returned; if the tool is missing, fails or takes over 30 seconds, the
  // result is empty and the caller's search for a name fails.
  addr2line.start("addr2line", {"-f", "-C", "-e", QString::fromStdString(file),
                                QString::fromStdString(address)});
  if (!addr2line.waitForFinished(30000) || addr2line.exitCode() != 0) return "";
  const std::string out = addr2line.readAllStandardOutput().toStdString();
  return out.substr(0, out.find('\n'));
}

struct ConstructionFailure {
  const char* name;
  QStringList arguments;
  const char* module;  // as the box names it
  // The path of the file that addr2line reads, while the field above is only the name shown in the
  // box.
  std::function<std::string()> moduleFile;
  const char* function;  // that the address lies in
  std::string text;      // the address shown as ADDRESS, the parser's line as N
};

void PrintTo(const ConstructionFailure& row, std::ostream* out) { *out << row.name; }

class ApplicationError : public testing::TestWithParam<ConstructionFailure> {};

// The failure leaves main in a child, which closes the box from a timer it set up beforehand and
// prints what the box showed. The address it names is where the exception was raised.
TEST_P(ApplicationError, ConstructionFailureShowsTheBoxAndExitsWithOne) {
  const ConstructionFailure& failure = GetParam();
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Asks Qt for doubled scaling, so the ratio of 1 expected at the end shows that the program does
  // not follow this setting.
  environment.insert("QT_SCALE_FACTOR", "2");
  child.setProcessEnvironment(environment);
  child.start(APPLICATION_ERROR_CHILD, failure.arguments);
  ASSERT_TRUE(child.waitForFinished(30000));
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 1);
  std::string out = child.readAllStandardOutput().toStdString();

  // The text includes "0x", so the position after it is the first hex digit. For "at 0x1d2f4 ("
  // the length is 5, and the replacement further down starts two characters earlier and covers 7,
  // turning it into "at ADDRESS (".
  const std::string module = " in module " + std::string(failure.module) + " at 0x";
  const auto at = out.find(module);
  ASSERT_NE(at, std::string::npos) << out;
  const auto digits = at + module.size();
  const auto length = out.find_first_not_of("0123456789abcdef", digits) - digits;
  ASSERT_GT(length, 0u) << out;
  const std::string address = "0x" + out.substr(digits, length);
  // A search rather than a comparison, because the demangled name may also carry namespaces and
  // parameters.
  EXPECT_NE(FunctionAt(failure.moduleFile(), address).find(failure.function), std::string::npos)
      << address << " in " << failure.moduleFile() << " is "
      << FunctionAt(failure.moduleFile(), address);
  out.replace(digits - 2, length + 2, "ADDRESS");
  // The line within the parser is the parser's business.
  const std::string file = "src/platform/form_description.cpp:";
  // Only an exception that recorded its source place has this part; the out-of-memory text does
  // not, and is left as it is.
  if (const auto line = out.find(file); line != std::string::npos) {
    const auto start = line + file.size();
    out.replace(start, out.find_first_not_of("0123456789", start) - start, "N");
  }
  EXPECT_EQ(out,
            "title: Application Error\n"
            "text: " +
                failure.text +
                "\n"
                "icon: critical\n"
                "buttons: OK\n"
                "form reference: empty\n"
                "other windows shown: 0\n"
                "device pixel ratio: 1\n");
}

// Without arguments the child reads its broken description, and the address lies in the child's
// own file. With "out-of-memory" it asks std::allocator for more than it can ever grant, so the
// throw happens in libstdc++ and the box must name that library rather than the program.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ApplicationError,
    testing::Values(
        // The layer's own exception also records its place in the source.
        ConstructionFailure{
            "ReadError",
            {},
            "application_error_child",
            [] { return APPLICATION_ERROR_CHILD; },
            "Parser::Fail",
            "Exception EReadError in module application_error_child at ADDRESS "
            "(src/platform/form_description.cpp:N, Parser::Fail).\n\n"
            "TBrokenForm line 3: end of line inside a string, expected a closing quote."},
        // Raised inside the standard library, which has a module of its own.
        ConstructionFailure{
            "OutOfMemory",
            {"out-of-memory"},
            "libstdc++.so.6",
            [] { return ModuleFileOf(reinterpret_cast<const void*>(&std::__throw_bad_alloc)); },
            "std::__throw_bad_alloc",
            "Exception std::bad_alloc in module libstdc++.so.6 at ADDRESS.\n\nstd::bad_alloc."}),
    [](const auto& info) { return std::string(info.param.name); });

// Offscreen, with nobody watching, a box would wait for ever for its OK: the text goes to standard
// error and the program ends at once.
TEST(ApplicationErrorUnseen, WritesTheTextToStandardErrorAndExitsWithOne) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(environment);
  // The child knows no such argument and so takes the broken form. Its timer still runs and would
  // print to standard output if a box became visible, which is what the check for empty output
  // relies on.
  child.start(APPLICATION_ERROR_CHILD, {"unwatched"});
  ASSERT_TRUE(child.waitForFinished(30000));
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 1);
  EXPECT_EQ(child.readAllStandardOutput().toStdString(), "") << "a box was shown";
  const std::string error = child.readAllStandardError().toStdString();
  const std::string head =
      "Application Error: Exception EReadError in module application_error_child at 0x";
  // The address varies and is not compared. Searching for the message from this position on makes
  // sure it follows the heading, while other output on standard error does no harm.
  const auto at = error.find(head);
  ASSERT_NE(at, std::string::npos) << error;
  EXPECT_NE(error.find("\n\nTBrokenForm line 3: end of line inside a string, expected a closing "
                       "quote.\n",
                       at),
            std::string::npos)
      << error;
}

}  // namespace

// The contacts browse and form, their links and copies, and the two printed
// lists of contacts.
#include <gtest/gtest.h>

#include "club_fixture.h"
#include "common/codes.h"
#include "data/club.h"
#include "runtime/base/date.h"
#include "runtime/base/launch.h"
#include "runtime/base/picture.h"
#include "runtime/base/text.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/ui/input.h"
#include "runtime/ui/list.h"
#include "support/golden.h"

namespace qv::clubtest {
namespace {

// Runs the contacts browse, its form and two reports as a user would, and compares windows,
// message boxes, clipboard, opened links and printed pages with what is expected. Most tests write
// ContactSeed rows straight to the Contacts file, start the browse, and press buttons or keys
// through driver_. Seeding goes round the form, so it can store values the form would alter, such
// as capitals in an e-mail address. Afterwards contacts() reads the file back to tell what was
// saved from what was merely shown.
struct ContactSeed {
  std::string name;
  int frequent = 0;
  std::string phone{}, email{}, website{};
  std::vector<std::string> postal{};    // up to three lines and the town
  std::vector<std::string> delivery{};  // likewise
  std::string contact{}, notes{};
};

class ContactsTest : public ClubTest {
 protected:
  // The desktop hooks outlive a test unless they are cleared. The link test's hook refers to a
  // vector local to that test, so one left behind would write to memory that is gone.
  void TearDown() override {
    base::setDesktopHooks({});
    base::resetHeadlessDesktop();
    ClubTest::TearDown();
  }
  // Adds the contacts numbered from `first` on.
  void seed(const std::vector<ContactSeed>& contacts, int first = 1) {
    db::File<Contacts> f;
    // An existing file is added to and a missing one is created, so contacts can also be seeded
    // after a browse has been started, as the second-start test does.
    if (db::open(f) != 0) {
      ASSERT_EQ(db::create(f), 0);
      ASSERT_EQ(db::open(f), 0);
    }
    int number = first;
    for (const ContactSeed& c : contacts) {
      // Without clearing, a contact with no postal lines would keep those of the contact before
      // it, since the loops below set only the entries given.
      db::clear(f);
      f.RECORDNUMBER = number++;
      f.Name = c.name;
      f.FrequentList = static_cast<std::uint8_t>(c.frequent);
      f.PHONE = c.phone;
      // The mobile number is made from the phone: "555 0101" gives "021 555 0101", and a contact
      // without a phone has neither.
      f.MOBILE = c.phone.empty() ? "" : "021 " + c.phone;
      f.EMAIL = c.email;
      f.WEBSITE = c.website;
      f.CONTACTNAME = c.contact;
      f.Notes = c.notes;
      base::FixedText<30>* postal[] = {&f.POSTALADD1, &f.POSTALADD2, &f.POSTALADD3};
      base::FixedText<30>* delivery[] = {&f.DELIVERYADD1, &f.DELIVERYADD2, &f.DELIVERYADD3};
      // Entries 0 to 2 are address lines and entry 3 is the town, so a town on its own needs three
      // blanks before it: {"", "", "", "Ashby"}. A shorter list leaves the town blank.
      for (std::size_t i = 0; i < c.postal.size(); ++i)
        if (i < 3) *postal[i] = c.postal[i];
        else f.POSTTOWN = c.postal[i];
      for (std::size_t i = 0; i < c.delivery.size(); ++i)
        if (i < 3) *delivery[i] = c.delivery[i];
        else f.DELTOWN = c.delivery[i];
      ASSERT_EQ(db::add(f), 0);
    }
    db::close(f);
  }
  // Every contact in number order: "number|name|website|email".
  std::vector<std::string> contacts() {
    std::vector<std::string> out;
    db::File<Contacts> f;
    // A file that can't be opened gives an empty list, the same as a file with no contacts.
    if (db::open(f) != 0) return out;
    // Number order makes back() the contact with the highest number, which the numbering tests
    // rely on.
    db::set(f, Contacts::RecordNumberKey);
    while (db::next(f) == 0)
      out.push_back(std::to_string(f.RECORDNUMBER) + "|" + f.Name.str() + "|" + f.WEBSITE.str() + "|" +
                    f.EMAIL.str());
    db::close(f);
    return out;
  }
  ui::Window& browse() { return driver_.window("BrowseContacts"); }
  std::vector<std::string> names() { return shown("BrowseContacts", "?Browse:1"); }
  std::string selectedName() {
    ui::List& l = browse().list("?Browse:1");
    return l.shown(l.selected(), 1);
  }
  // Leading blanks are dropped so that the tests can compare the figure alone, whatever the width
  // of the field.
  std::string count() { return std::string(base::leftTrim(browse()["?LOC:RECORDCOUNT"].screen())); }
  // Opens the browse and the form for a new contact.
  ui::Window& insert() {
    // A browse that is already open is used again, so a test can call this twice to add two
    // contacts in a row.
    if (!driver_.find("BrowseContacts")) driver_.start("BrowseContacts");
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return a window.
    EXPECT_TRUE(driver_.press("?Insert"));
    return driver_.window("UpdateContacts");
  }
};

// The names are chosen for the edges of the tabs: one begins with a digit, one with a small
// letter, and three with G for stepping by letter. Three contacts are marked frequent: Turner
// Mowers, Fenwick Print and Grange Hall.
std::vector<ContactSeed> clubContacts() {
  return {{.name = "Turner Mowers", .frequent = 1, .phone = "555 0101", .contact = "Jim"},
          {.name = "abbey catering", .phone = "555 0102"},
          {.name = "9 Lives Vets"},
          {.name = "Fenwick Print", .frequent = 1, .phone = "555 0104", .contact = "Ann"},
          {.name = "Zebra Signs"},
          {.name = "Gumboot Hire", .phone = "555 0106"},
          {.name = "Grange Hall", .frequent = 1},
          {.name = "Acme Trophies", .phone = "555 0108", .contact = "Bob Smith"},
          {.name = "Nash Plumbing"},
          {.name = "Greens Supplies"}};
}

TEST_F(ContactsTest, TheTabsCompareTheFirstCharacterByItsCode) {
  seed(clubContacts());
  driver_.start("BrowseContacts");
  EXPECT_EQ(browse().title(), "Browse Contacts ");
  struct Tab {
    int n;
    std::vector<std::string> names;
  };
  // The order ignores case, so "abbey" comes before "Acme", but the letter tabs do not. 'a' is 97,
  // above even 'Z' at 90, and '9' is 57, below 'A' at 65, so neither "abbey catering" nor "9 Lives
  // Vets" is on any of tabs 3 to 6.
  const Tab tabs[] = {
      {1,
       {"9 Lives Vets", "abbey catering", "Acme Trophies", "Fenwick Print", "Grange Hall", "Greens Supplies",
        "Gumboot Hire", "Nash Plumbing", "Turner Mowers", "Zebra Signs"}},
      {2, {"Fenwick Print", "Grange Hall", "Turner Mowers"}},
      {3, {"Acme Trophies", "Fenwick Print"}},  // "abbey": a small letter is after 'F'
      {4, {"Grange Hall", "Greens Supplies", "Gumboot Hire"}},
      {5, {"Nash Plumbing"}},
      {6, {"Turner Mowers", "Zebra Signs"}},
  };
  for (const Tab& tab : tabs) {
    SCOPED_TRACE(tab.n);
    ASSERT_TRUE(driver_.tab("?CurrentTab", tab.n));
    EXPECT_EQ(names(), tab.names);
  }
  EXPECT_EQ(count(), "10") << "every contact, whichever tab";
}

TEST_F(ContactsTest, TypingALetterStepsThroughTheContactsBeginningWithIt) {
  seed(clubContacts());
  driver_.start("BrowseContacts");
  // A small g finds names with a capital G. Each press moves to the next match, and the fourth
  // goes round from Gumboot Hire to Grange Hall again.
  for (const char* name : {"Grange Hall", "Greens Supplies", "Gumboot Hire", "Grange Hall"}) {
    ASSERT_TRUE(ui::input::locate(browse(), "?Browse:1", 'g'));
    // The driver runs before the selection is read, so that the browse can act on the letter
    // first.
    driver_.run();
    EXPECT_EQ(selectedName(), name);
  }
  // The letter search also works on a tab that shows only part of the file.
  ASSERT_TRUE(driver_.tab("?CurrentTab", 6));
  ASSERT_TRUE(ui::input::locate(browse(), "?Browse:1", 'z'));
  driver_.run();
  EXPECT_EQ(selectedName(), "Zebra Signs");
}

TEST_F(ContactsTest, ThePanelShowsTheSelectedContactAndItsDeliveryButton) {
  // One contact has no delivery lines at all, the other has nothing but a delivery town, which is
  // the least that brings up the button.
  seed({{.name = "Acme Trophies",
         .phone = "555 0108",
         .email = "Sales@Acme.example",
         .postal = {"PO Box 12", "", "", "Ashby"},
         .notes = "Engraving takes a week."},
        {.name = "Bell Couriers", .delivery = {"", "", "", "Ashby"}}});
  driver_.start("BrowseContacts");
  EXPECT_EQ(browse()["?CON:Name"].screen(), "Acme Trophies");
  // The panel shows the address as stored, capitals included; small letters are forced only when
  // it is entered in the form.
  EXPECT_EQ(browse()["?CON:EMAIL"].screen(), "Sales@Acme.example");
  EXPECT_EQ(browse()["?CON:Notes"].screen(), "Engraving takes a week.");
  EXPECT_FALSE(browse()["?Delivery"].visible()) << "no delivery line";
  ASSERT_TRUE(driver_.row("?Browse:1", 2));
  EXPECT_TRUE(browse()["?Delivery"].visible()) << "the town alone is a delivery address";
  // The second contact has no notes, so those of the first must not linger in the panel.
  EXPECT_EQ(browse()["?CON:Notes"].screen(), "");
}

TEST_F(ContactsTest, AnEmptyFileOffersInsertAndCopiesTheDateAlone) {
  driver_.start("BrowseContacts");
  EXPECT_EQ(count(), "") << "a count of 0 shows blank";
  // These three need a contact to act on, while Insert and Copy stay available without one.
  for (const char* id : {"?Change", "?Delete", "?View"}) EXPECT_FALSE(browse()[id].enabled()) << id;
  for (const char* id : {"?Insert", "?Copy"}) EXPECT_TRUE(browse()[id].enabled()) << id;
  ASSERT_TRUE(driver_.key("?Browse:1", ui::Key::F4));
  ASSERT_TRUE(box());
  answer("OK");
  // Each field keeps its full width even when blank: the date is padded to 20, then after an empty
  // line come the name at 40, three address lines at 30 and the town at 25.
  EXPECT_EQ(base::clipboardText(), "15/03/2027          \r\n\r\n" + std::string(40, ' ') + "\r\n" +
                                       std::string(30, ' ') + "\r\n" + std::string(30, ' ') + "\r\n" +
                                       std::string(30, ' ') + "\r\n" + std::string(25, ' ') + "\r\n");
}

TEST_F(ContactsTest, F4CopiesThePostalAddressAtFullWidthAndF3ShowsTheDeliveryAddress) {
  seed({{.name = "Acme Trophies",
         .postal = {"PO Box 12", "Main Road", "", "Ashby"},
         .delivery = {"12 Main Road", "", "", "Ashby"}}});
  driver_.start("BrowseContacts");
  ASSERT_TRUE(driver_.key("?Browse:1", ui::Key::F4));
  // The blank third address line is kept as 30 spaces and not closed up, so the town is at the
  // same place in every copy.
  const std::string expected = "15/03/2027          \r\n\r\n"
                               "Acme Trophies                           \r\n"
                               "PO Box 12                     \r\n"
                               "Main Road                     \r\n"
                               "                              \r\n"
                               "Ashby                    \r\n";
  EXPECT_EQ(base::clipboardText(), expected);
  // The message shows the copied text without its last line end, which is the two characters cut
  // off here.
  expectBox("Copied to clipboard", expected.substr(0, expected.size() - 2), "OK");
  EXPECT_EQ(browse().focus(), "?Browse:1");

  ASSERT_TRUE(driver_.key("?Browse:1", ui::Key::F3));
  // Here each line starts with a blank and the lines are parted by '|'. Blank address lines are
  // kept, as in the copy.
  expectBox("Delivery address...",
            " Acme Trophies                           | 12 Main Road                  |                               "
            "|                               | Ashby                    ",
            "OK");
  ASSERT_TRUE(driver_.press("?Delivery"));
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Delivery address...");
  answer("OK");
}

TEST_F(ContactsTest, LinksOpenOnlyAsMailOrWebLinks) {
  std::vector<std::string> opened;
  base::DesktopHooks hooks;
  // The hook notes the link in place of opening it, and returns true to report success, so the
  // test starts no browser or mail program.
  hooks.openUrl = [&](std::string_view url) {
    opened.emplace_back(url);
    return true;
  };
  base::setDesktopHooks(hooks);
  struct Link {
    const char* stored;
    const char* opened;  // "" refused with a message
  };
  const Link sites[] = {{"www.x.org", "http://www.x.org"},
                        {"https://x", "https://x"},
                        {"HTTP://Club.Example/Page", "HTTP://Club.Example/Page"},
                        {"www.x.org:8080/y", "http://www.x.org:8080/y"},
                        {"file:///x", ""},
                        {"javascript:alert(1)", ""},
                        {"mailto:a@b.c", ""}};
  const Link mails[] = {{"Joe@X.org", "mailto:Joe@X.org"},
                        {"a@b.c?cc=boss@x.org", "mailto:a@b.c%3Fcc%3Dboss@x.org"},
                        {"a@b.c&body=x", "mailto:a@b.c%26body%3Dx"},
                        {"a b@c.d", "mailto:a%20b@c.d"}};
  std::vector<ContactSeed> seeds;
  // Site contacts get no e-mail address and mail contacts no web site, which the blank link checks
  // at the end make use of.
  for (const Link& s : sites) seeds.push_back({.name = std::string("Site ") + s.stored, .website = s.stored});
  for (const Link& m : mails) seeds.push_back({.name = std::string("Mail ") + m.stored, .email = m.stored});
  seed(seeds);
  driver_.start("BrowseContacts");
  // Finds a contact by name and selects it. The list may hold only part of the file, so the search
  // goes to the top first and then looks through up to three pages. It returns false when the name
  // is on none of them.
  auto pick = [&](const std::string& name) {
    ui::List& l = browse().list("?Browse:1");
    driver_.key("?Browse:1", ui::Key::Home);
    for (int page = 0; page < 3; ++page) {
      for (int i = 1; i <= l.count(); ++i)
        if (l.shown(i, 1) == name) return driver_.row("?Browse:1", i);
      driver_.key("?Browse:1", ui::Key::PageDown);
    }
    return false;
  };
  auto check = [&](const Link& link, const std::string& name, const char* region) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(pick(name));
    // Links noted for the contact before are dropped, so that the count of one below belongs to
    // this press alone.
    opened.clear();
    ASSERT_TRUE(driver_.press(region));
    if (*link.opened) {
      EXPECT_FALSE(box());
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0], link.opened);
    } else {
      EXPECT_TRUE(opened.empty());
      // A refused link must do two things: open nothing and say why. The box has to be answered
      // before the next contact can be tried.
      ASSERT_TRUE(box());
      EXPECT_EQ(box()->text, " Only a web address beginning http:// or https:// can be opened.");
      answer("OK");
    }
  };
  for (const Link& s : sites) check(s, std::string("Site ") + s.stored, "?WebsiteRegion");
  for (const Link& m : mails) check(m, std::string("Mail ") + m.stored, "?EmailRegion");

  // Blank links say so, captioned with the name at its full width.
  ASSERT_TRUE(pick("Site www.x.org"));
  ASSERT_TRUE(driver_.press("?EmailRegion"));
  expectBox("Site www.x.org                          ", " No e-mail address entered for this contact.", "OK");
  ASSERT_TRUE(pick("Mail Joe@X.org"));
  ASSERT_TRUE(driver_.press("?WebsiteRegion"));
  expectBox("Mail Joe@X.org                          ", " No web address (URL) entered for this contact.", "OK");
}

TEST_F(ContactsTest, ANewContactIsNumberedAfterTheHighestAndKeptInSmallLetters) {
  ui::Window& form = insert();
  EXPECT_EQ(form.title(), "Add Contact");
  EXPECT_EQ(form.focus(), "?CON:Name");
  EXPECT_EQ(form["?CON:WEBSITE"].screen(), "http://");
  // The blank record reserves number 1 while the form is being filled in, so OK completes a record
  // that is already there and Cancel has to remove it.
  EXPECT_EQ(contacts(), (std::vector<std::string>{"1|||"})) << "added before the window shows";
  driver_.set("?CON:Name", "Acme Trophies");
  driver_.set("?CON:EMAIL", "Sales@ACME.Example");
  EXPECT_EQ(form["?CON:EMAIL"].screen(), "sales@acme.example");
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_FALSE(driver_.find("UpdateContacts"));
  EXPECT_EQ(contacts(), (std::vector<std::string>{"1|Acme Trophies||sales@acme.example"}))
      << "the prefix alone is not saved";
  EXPECT_EQ(count(), "1");

  insert();
  driver_.set("?CON:Name", "Bell Couriers");
  // The whole address is put in small letters, the scheme too.
  driver_.set("?CON:WEBSITE", "HTTP://Bell.Example");
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_EQ(contacts().back(), "2|Bell Couriers|http://bell.example|");
  // After the save the browse moves to the new contact and does not stay on the first row.
  EXPECT_EQ(selectedName(), "Bell Couriers");
  EXPECT_EQ(count(), "2");
}

TEST_F(ContactsTest, TheTenthAndEleventhContactsGetTwoDigitNumbers) {
  std::vector<ContactSeed> nine;
  for (int i = 1; i <= 9; ++i) nine.push_back({.name = "Contact " + std::to_string(i)});
  // Nine contacts put the next two numbers across the step from one digit to two. Were numbers
  // compared as text, "9" would still be the highest after 10 was added, and the eleventh contact
  // would be given 10 again.
  seed(nine);
  for (const char* name : {"Tenth", "Eleventh"}) {
    insert();
    driver_.set("?CON:Name", name);
    ASSERT_TRUE(driver_.press("?OK"));
  }
  const std::vector<std::string> all = contacts();
  ASSERT_EQ(all.size(), 11u);
  // With numbers 1 to 11 and no gaps, the contact with number 10 is at index 9.
  EXPECT_EQ(all[9], "10|Tenth||");
  EXPECT_EQ(all[10], "11|Eleventh||");
}

TEST_F(ContactsTest, ABlankNameIsRefusedAndACancelledInsertLeavesNothing) {
  seed({{.name = "Acme Trophies"}});
  insert();
  // The second record is the blank one that Insert has already added.
  ASSERT_EQ(contacts().size(), 2u);
  ASSERT_TRUE(driver_.press("?OK"));
  expectBox("Invalid...", "  Name field can not be blank.|| Please either insert or cancel.", "OK");
  EXPECT_TRUE(driver_.find("UpdateContacts"));
  EXPECT_EQ(driver_.window("UpdateContacts").focus(), "?CON:Name");
  ASSERT_TRUE(driver_.press("?Cancel"));
  EXPECT_FALSE(driver_.question()) << "Cancel asks nothing";
  EXPECT_FALSE(driver_.find("UpdateContacts"));
  // Cancel takes the reserved record out again and leaves the seeded contact as it was.
  EXPECT_EQ(contacts(), (std::vector<std::string>{"1|Acme Trophies||"}));
  EXPECT_EQ(count(), "1");
}

TEST_F(ContactsTest, NumberingThatKeepsFailingOffersRetry) {
  driver_.start("BrowseContacts");
  // Each call makes one add fail as a duplicate key. Three failures in a row are enough for the
  // numbering to stop trying and ask the user.
  for (int i = 0; i < 3; ++i) db::failNext(db::FaultOp::Add, db::DuplicateKey, "Contacts");
  ASSERT_TRUE(driver_.press("?Insert"));
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Auto Increment Error");
  // Giving up here means that no form opens and no half-made record is left in the file.
  answer("Cancel");
  EXPECT_FALSE(driver_.find("UpdateContacts"));
  EXPECT_TRUE(contacts().empty());
  // Faults are set for the whole program, so none may be left to fail an add in a later test.
  db::clearFaults();
}

TEST_F(ContactsTest, CopyButtonsCopyWhenPressedOnly) {
  insert();
  driver_.set("?CON:Name", "Acme Trophies");
  driver_.set("?CON:POSTALADD1", "PO Box 12");
  driver_.set("?CON:POSTTOWN", "Ashby");
  // The delivery line differs from the postal one, so that a copy made by merely passing the
  // button would show.
  driver_.set("?CON:DELIVERYADD1", "12 Main Road");
  ui::Window& form = driver_.window("UpdateContacts");
  ASSERT_TRUE(driver_.key("?CON:POSTALADD1", ui::Key::Tab));
  EXPECT_EQ(form.focus(), "?CopyToDelivery1") << "the button follows postal line 1";
  ASSERT_TRUE(driver_.key("?CopyToDelivery1", ui::Key::Tab));
  EXPECT_EQ(form["?CON:DELIVERYADD1"].screen(), "12 Main Road") << "tabbing past copies nothing";
  // This button copies the town alone; the delivery line stays until its own button is pressed.
  ASSERT_TRUE(driver_.press("?CopyToDeliveryTown"));
  EXPECT_EQ(form["?CON:DELTOWN"].screen(), "Ashby");
  ASSERT_TRUE(driver_.press("?CopyToDelivery1"));
  EXPECT_EQ(form["?CON:DELIVERYADD1"].screen(), "PO Box 12");
  ASSERT_TRUE(driver_.press("?OK"));
  db::File<Contacts> f;
  ASSERT_EQ(db::open(f), 0);
  // There is one contact in the file, so the first record read is the one just saved.
  ASSERT_EQ(db::next(f), 0);
  EXPECT_EQ(f.DELIVERYADD1.str(), "PO Box 12");
  EXPECT_EQ(f.DELTOWN.str(), "Ashby");
  db::close(f);
}

TEST_F(ContactsTest, DittoRecallsTheContactLastSaved) {
  insert();
  driver_.set("?CON:Name", "Acme Trophies");
  driver_.set("?CON:PHONE", "555 0108");
  ASSERT_TRUE(driver_.press("?OK"));
  insert();
  // The key fills just the field it is pressed in: the phone comes back from the last contact,
  // while the name stays blank.
  ASSERT_TRUE(driver_.key("?CON:PHONE", ui::Key::CtrlApostrophe));
  EXPECT_EQ(driver_.window("UpdateContacts")["?CON:PHONE"].screen(), "555 0108");
  EXPECT_EQ(driver_.window("UpdateContacts")["?CON:Name"].screen(), "");
  ASSERT_TRUE(driver_.press("?Cancel"));
}

TEST_F(ContactsTest, AChangeOfNothingWritesNothing) {
  seed({{.name = "Acme Trophies"}});
  driver_.start("BrowseContacts");
  ASSERT_TRUE(driver_.press("?Change"));
  ui::Window& form = driver_.window("UpdateContacts");
  EXPECT_EQ(form.title(), "Change Contact");
  EXPECT_EQ(form["?CON:WEBSITE"].screen(), "http://") << "a blank web site shows the prefix";
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_FALSE(driver_.find("UpdateContacts"));
  EXPECT_EQ(contacts(), (std::vector<std::string>{"1|Acme Trophies||"}));
}

TEST_F(ContactsTest, ViewShowsReadOnlyAndLevelThreeIsRefusedTheRest) {
  seed({{.name = "Acme Trophies", .phone = "555 0108"}});
  GLO.AccessLevel = 3;
  driver_.start("BrowseContacts");
  for (const char* button : {"?Insert", "?Change", "?Delete"}) {
    SCOPED_TRACE(button);
    ASSERT_TRUE(driver_.press(button));
    expectBox("Security", "Option not authorized at your security level", "OK");
    EXPECT_FALSE(driver_.find("UpdateContacts"));
  }
  // Viewing is the one of the four buttons that level 3 may use. It opens the same form with its
  // fields locked and OK disabled, so Cancel is the way out.
  ASSERT_TRUE(driver_.press("?View"));
  ui::Window& form = driver_.window("UpdateContacts");
  EXPECT_EQ(form.title(), "View Only Mode");
  EXPECT_EQ(form["?CON:PHONE"].screen(), "555 0108");
  EXPECT_TRUE(form["?CON:PHONE"].readOnly());
  EXPECT_TRUE(form["?CON:FrequentList"].readOnly());
  for (const char* id : {"?OK", "?CopyToDelivery1", "?CopyToDeliveryTown"}) EXPECT_FALSE(form[id].enabled()) << id;
  ASSERT_TRUE(driver_.press("?Cancel"));
  EXPECT_EQ(contacts(), (std::vector<std::string>{"1|Acme Trophies||"})) << "the prefix shown is not saved";
}

TEST_F(ContactsTest, DeleteAsksAndLowersTheCount) {
  seed({{.name = "Acme Trophies"}, {.name = "Bell Couriers"}});
  driver_.start("BrowseContacts");
  EXPECT_EQ(count(), "2");
  ASSERT_TRUE(driver_.press("?Delete"));
  EXPECT_FALSE(driver_.find("UpdateContacts")) << "no form for a delete";
  // Answering Cancel keeps both contacts; the same press answered with OK below removes the first.
  expectBox("Confirm Delete",
            "You've selected to delete the highlighted record.  Press OK to confirm deletion of this record.", "Cancel");
  EXPECT_EQ(contacts().size(), 2u);
  ASSERT_TRUE(driver_.press("?Delete"));
  answer("OK");
  // The contact that is left keeps number 2: nothing is renumbered after a delete.
  EXPECT_EQ(contacts(), (std::vector<std::string>{"2|Bell Couriers||"}));
  EXPECT_EQ(count(), "1");
  EXPECT_EQ(names(), (std::vector<std::string>{"Bell Couriers"}));
}

TEST_F(ContactsTest, ASecondStartBringsNoSecondWindow) {
  driver_.start("BrowseContacts");
  // The contact is added behind the open browse, which started without any. It can appear only if
  // the second start makes the running window read the file again.
  seed({{.name = "Acme Trophies"}});
  driver_.start("BrowseContacts");
  int open = 0;
  for (ui::Window* w : driver_.windows()) open += w->procedure() == "BrowseContacts";
  EXPECT_EQ(open, 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"Acme Trophies"})) << "the running one read its list again";
}

TEST_F(ContactsTest, TheListsPrintEachContactOnceInNameOrder) {
  seed(clubContacts());
  std::string all = printReport("Rpt_AllContacts");
  EXPECT_EQ(printed[0].name, "All contacts");
  test::expectGolden("Rpt_AllContacts", all);
  // Each report that prints adds one entry to printed, so the second one is at index 1.
  std::string frequent = printReport("Rpt_AFrequentContacts");
  EXPECT_EQ(printed[1].name, "Most frequent contacts.");
  test::expectGolden("Rpt_AFrequentContacts", frequent);
}

TEST_F(ContactsTest, NothingToPrintSaysWhy) {
  driver_.start("Rpt_AllContacts");
  expectBox("Nothing to print...",
            "There are no 'Contacts' on file.||To insert see 'Contacts' then 'Browse Contacts'.", "OK");
  // The contact is not marked frequent, so there is a contact on file but none for this list, and
  // the message differs from the one for an empty file.
  seed({{.name = "Acme Trophies"}});
  driver_.start("Rpt_AFrequentContacts");
  expectBox("Nothing to print...",
            "There are no frequent contacts to print.||Check the tick box in Update Contacts to tag a contact as "
            "frequent.",
            "OK");
  EXPECT_TRUE(printed.empty());
}

}  // namespace
}  // namespace qv::clubtest

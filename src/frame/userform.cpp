// UpdateAuthorisedUsers: the form of one user. The password is typed into
// an entry of its own that always shows a mask; only its hash is stored, so
// the form never shows or keeps a password it did not just read from the
// keyboard.
#include <string>

#include "common/codes.h"
#include "common/fileuses.h"
#include "common/recordform.h"
#include "data/control.h"
#include "data/use.h"
#include "frame/security.h"
#include "runtime/base/text.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

using fiber::Thread;
using ui::Icon;
using ui::Window;

namespace {

constexpr std::size_t kShortestPassword = 4;

Window userWindow(db::File<Receipts>& USE, base::FixedText<10>& password) {
  Window w("UpdateAuthorisedUsers", "Update Authorized Users", ui::WindowKind::MdiChild);
  w.icon("secur08.ico");
  w.role(ui::WindowRole::Form);
  w.resizable(true);
  w.minSize(296, 168);
  // Labels in one column, the entries in the next with their hints beside
  // them; each level's description stands beside its radio button.
  constexpr int label = 10, field = 74, hint = 152;
  w.prompt("?USE:UserName:Prompt", "User &Name:").at(label, 9, 60, 10);
  w.entry("?USE:UserName", USE.UserName, "@s15")
      .upper(true)
      .tip("Logon name ie First name or nick name")
      .at(field, 8, 74, 12);
  w.prompt("?String1", "(ie. first or nick name)").at(hint, 9, 130, 10);
  w.prompt("?USE:PASSWORD:Prompt", "&Password:").at(label, 25, 60, 10);
  w.entry("?USE:PASSWORD", password, "@s10")
      .upper(true)
      .password(true)
      .tip("See Attributes re Password")
      .at(field, 24, 74, 12);
  w.prompt("?String2", "(4 characters min. 10 max.)").at(hint, 25, 130, 10);
  w.prompt("?USE:USERFULLNAME:Prompt", "&User Full Name:").at(label, 41, 60, 10);
  w.entry("?USE:USERFULLNAME", USE.USERFULLNAME, "@s20").at(field, 40, 100, 12);
  w.option("?USE:G:SECLEVEL", USE.G_SECLEVEL, "Security Level").at(label, 58, 276, 66);
  const char* descriptions[] = {
      "(NONE - Supervisor - Full access, no restrictions)",
      "(LOW - Non-restricted access except for passwords)",
      "(MEDIUM - Can access but can not make changes)",
      "(HIGH - Browse Members only - very limited access)",
  };
  for (int level = 1; level <= 4; ++level) {
    std::string n = std::to_string(level);
    const int y = 58 + level * 13;
    w.radio("?USE:G:SECLEVEL", "?UserLevel" + n, "User Level &" + n, n).at(label + 8, y, 60, 10);
    w.prompt("?Description" + n, descriptions[level - 1]).at(field + 8, y, 196, 10);
  }
  w.prompt("?String3", "You MUST HAVE at least one 'User Level 1' authorized user.").at(label, 130, 276, 10);
  w.button("?OK", "&OK").makeDefault().at(158, 146, 50, 14);
  w.button("?Cancel", "&Cancel").at(212, 146, 50, 14);
  w.button("?Help", "").icon("help.ico").helpTopic("Update Passwords").at(266, 146, 20, 14);
  return w;
}

// The first letter of each word a capital.
std::string capitalised(std::string s) {
  bool start = true;
  for (char& c : s) {
    if (start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    start = c == ' ';
  }
  return s;
}

}  // namespace

void UpdateAuthorisedUsers(Thread& t) {
  auto& USE = use<Receipts>(t);
  FileUses uses(USE);
  RecordForm<Receipts> form(t);
  // What the user typed as the new password; blank keeps the stored hash.
  base::FixedText<10> password;
  Window w = userWindow(USE, password);
  form.insertCaption = "Adding a Users Record";
  form.changeCaption = "Changing a Users Record";
  form.firstField = "?USE:UserName";
  // Cancel ends the form, unsaved changes and all (the kit asks nothing).
  // The ditto key copies name, full name and level; the password entry is
  // bound to no field and takes nothing from another user.
  form.dittoBoundFields();
  form.prime = [&] { USE.G_SECLEVEL = 1; };
  form.duplicateKey = [](std::string_view) { return std::string("USE:K_UserName"); };
  form.opened = [&] { w.select("?USE:UserName"); };

  auto refuse = [&](const char* id) {
    w.select(id);
    return false;
  };
  form.event = [&](const ui::Event& e) {
    if (e.accepted("?USE:UserName")) {
      std::string name(USE.UserName.str());
      if (name == "ADMIN") {
        ui::message("Please use the users actual name.||ADMIN is reserved for use with the initial setup.",
                    "Reserved User Name...", Icon::Exclamation);
        USE.UserName = "";
        w.display("?USE:UserName");
        refuse("?USE:UserName");
      } else if (name.empty() && w.acceptingAll()) {
        if (ui::Desktop* d = ui::Desktop::find()) d->beep();
        refuse("?USE:UserName");
      }
    } else if (e.accepted("?USE:PASSWORD")) {
      std::string typed(password.str());
      // Left blank, a change keeps the stored password; a user without one
      // (the first "ADMIN") must be given one.
      bool keepsStored = typed.empty() && !USE.PASSWORDHASH.empty();
      if (!keepsStored && typed.size() < kShortestPassword) {
        ui::message("Password must be at least 4 characters long.", "Invalid Password...", Icon::Cross);
        refuse("?USE:PASSWORD");
      }
    } else if (e.accepted("?USE:USERFULLNAME")) {
      USE.USERFULLNAME = capitalised(USE.USERFULLNAME.str());
      w.display("?USE:USERFULLNAME");
    }
    return false;
  };
  form.beforeSave = [&] {
    std::string typed(password.str());
    if (typed.empty()) return true;
    auto hash = hashPassword(typed);
    if (!hash) {
      ui::message("The password could not be stored.||Please try again.", "Invalid Password...", Icon::Cross);
      return refuse("?USE:PASSWORD");
    }
    USE.PASSWORDHASH = *hash;
    return true;
  };
  form.run(w);
  password = "";
}

}  // namespace qv

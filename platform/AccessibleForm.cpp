// The view's accessible interface and one interface per object of the model. The objects are no QObjects: Qt
// keeps their interfaces in its cache by number, and each answers from the model live.
#include "platform/AccessibleForm.h"

#include "platform/FormView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vcl {

namespace {

QAccessible::Role QtRole(IAccessibleModel::Role r) {
  switch (r) {
    case IAccessibleModel::Role::Pane: return QAccessible::Pane;
    case IAccessibleModel::Role::List: return QAccessible::List;
    case IAccessibleModel::Role::ListItem: return QAccessible::ListItem;
    case IAccessibleModel::Role::Button: return QAccessible::Button;
    case IAccessibleModel::Role::Text: return QAccessible::StaticText;
  }
  return QAccessible::NoRole;
}

class ViewInterface;

// Where the words of the last input are told: a notification inside a status bar, at the end of the view's
// children. A notification that shows is spoken by the screen reader without the focus moving, and inside a status
// bar without the name of its role. The reader asks for the words a little later: each input's words get a
// notification of their own, taken in turn from a few, so that words coming quickly after each other are each read.
class StatusInterface : public QAccessibleInterface {
 public:
  // The status bar (slot -1) or one of its notifications.
  StatusInterface(ViewInterface* view, int slot) : view_(view), slot_(slot), note_(slot >= 0) {}
  bool isValid() const override { return true; }
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override { return note_ ? 0 : 1; }
  int indexOfChild(const QAccessibleInterface* child) const override;
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return {}; }
  QAccessible::Role role() const override { return note_ ? QAccessible::Notification : QAccessible::StatusBar; }
  QAccessible::State state() const override;

 private:
  ViewInterface* view_;
  int slot_;
  bool note_;
};

// One object of the model.
class NodeInterface : public QAccessibleInterface {
 public:
  NodeInterface(ViewInterface* view, int node) : view_(view), node_(node) {}
  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  int Node() const { return node_; }

 private:
  ViewInterface* view_;
  int node_;
};

// The view itself: a widget whose children are the model's top objects.
class ViewInterface : public QAccessibleWidget {
 public:
  explicit ViewInterface(FormView* view) : QAccessibleWidget(view, QAccessible::Pane), view_(view) {}

  const IAccessibleModel* Model() const { return view_ ? view_->Form().Accessible : nullptr; }
  FormView* View() const { return view_; }
  // The interface of a node (0 is this one), made once and kept by Qt's cache.
  QAccessibleInterface* Of(int node) const {
    if (node == 0) return const_cast<ViewInterface*>(this);
    auto it = nodes_.find(node);
    if (it != nodes_.end() && QAccessible::accessibleInterface(it->second))
      return QAccessible::accessibleInterface(it->second);
    auto* iface = new NodeInterface(const_cast<ViewInterface*>(this), node);
    nodes_[node] = QAccessible::registerAccessibleInterface(iface);
    return iface;
  }
  // While the screen readers are told that objects left a parent, each names the parent it had.
  std::map<int, int> ParentsBefore;
  // What the last input did, the name of the notification.
  static constexpr int Notes = 8;
  std::array<QString, Notes> Said;
  int Latest = 0;  // the notification that shows
  QAccessibleInterface* Status() const { return Made(status_, -1); }
  QAccessibleInterface* Note(int slot) const { return Made(notes_[static_cast<size_t>(slot)], slot); }
  QRect ScreenRect(const TFrame& f) const {
    if (!view_ || f.Empty()) return {};
    const QRegion r = view_->ToWidget(QRegion(f.Left, f.Top, f.Width, f.Height));
    const QRect w = r.boundingRect();
    return QRect(view_->viewport()->mapToGlobal(w.topLeft()), w.size());
  }

  // The children of a node, for this interface (node 0) and for each node's own.
  int CountOf(int node) const {
    const IAccessibleModel* m = Model();
    return m ? static_cast<int>(m->Children(node).size()) : 0;
  }
  QAccessibleInterface* ChildOf(int node, int index) const {
    const IAccessibleModel* m = Model();
    if (!m) return nullptr;
    const std::vector<int> c = m->Children(node);
    return index >= 0 && index < static_cast<int>(c.size()) ? Of(c[static_cast<size_t>(index)]) : nullptr;
  }
  int IndexIn(int node, const QAccessibleInterface* child) const {
    const IAccessibleModel* m = Model();
    const auto* n = dynamic_cast<const NodeInterface*>(child);
    if (!m || !n) return -1;
    const std::vector<int> c = m->Children(node);
    for (size_t i = 0; i < c.size(); ++i)
      if (c[i] == n->Node()) return static_cast<int>(i);
    return -1;
  }

  int childCount() const override { return CountOf(0) + 1; }
  QAccessibleInterface* child(int index) const override { return index == CountOf(0) ? Status() : ChildOf(0, index); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child == Status() ? CountOf(0) : IndexIn(0, child);
  }
  QAccessibleInterface* focusChild() const override {
    const IAccessibleModel* m = Model();
    return m && m->Focus() != 0 ? Of(m->Focus()) : nullptr;
  }
  QString text(QAccessible::Text t) const override {
    const IAccessibleModel* m = Model();
    if (t == QAccessible::Name && m) return QString::fromStdString(m->Name(0));
    return QAccessibleWidget::text(t);
  }

 private:
  QAccessibleInterface* Made(QAccessible::Id& id, int slot) const {
    if (id != 0 && QAccessible::accessibleInterface(id)) return QAccessible::accessibleInterface(id);
    auto* iface = new StatusInterface(const_cast<ViewInterface*>(this), slot);
    id = QAccessible::registerAccessibleInterface(iface);
    return iface;
  }
  QPointer<FormView> view_;
  mutable std::map<int, QAccessible::Id> nodes_;
  mutable QAccessible::Id status_ = 0;
  mutable std::array<QAccessible::Id, Notes> notes_{};
};

QAccessibleInterface* StatusInterface::parent() const { return note_ ? view_->Status() : view_; }

QAccessibleInterface* StatusInterface::child(int index) const {
  return !note_ && index == 0 ? view_->Note(view_->Latest) : nullptr;
}

int StatusInterface::indexOfChild(const QAccessibleInterface* child) const {
  return !note_ && child == view_->Note(view_->Latest) ? 0 : -1;
}

QString StatusInterface::text(QAccessible::Text t) const {
  return note_ && t == QAccessible::Name ? view_->Said[static_cast<size_t>(slot_)] : QString();
}

QAccessible::State StatusInterface::state() const {
  QAccessible::State s;
  s.invisible = note_ && (slot_ != view_->Latest || view_->Said[static_cast<size_t>(slot_)].isEmpty());
  return s;
}

bool NodeInterface::isValid() const { return view_->Model() != nullptr; }

QAccessibleInterface* NodeInterface::childAt(int x, int y) const {
  for (int i = 0; i < childCount(); ++i)
    if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
  return nullptr;
}

QAccessibleInterface* NodeInterface::parent() const {
  if (auto it = view_->ParentsBefore.find(node_); it != view_->ParentsBefore.end()) return view_->Of(it->second);
  const IAccessibleModel* m = view_->Model();
  return m ? view_->Of(std::max(0, m->Parent(node_))) : nullptr;
}

QAccessibleInterface* NodeInterface::child(int index) const { return view_->ChildOf(node_, index); }

int NodeInterface::childCount() const { return view_->CountOf(node_); }

int NodeInterface::indexOfChild(const QAccessibleInterface* child) const { return view_->IndexIn(node_, child); }

QString NodeInterface::text(QAccessible::Text t) const {
  const IAccessibleModel* m = view_->Model();
  if (!m || t != QAccessible::Name) return {};
  return QString::fromStdString(m->Name(node_));
}

QRect NodeInterface::rect() const {
  const IAccessibleModel* m = view_->Model();
  return m ? view_->ScreenRect(m->Place(node_)) : QRect();
}

QAccessible::Role NodeInterface::role() const {
  const IAccessibleModel* m = view_->Model();
  return m ? QtRole(m->RoleOf(node_)) : QAccessible::NoRole;
}

QAccessible::State NodeInterface::state() const {
  QAccessible::State s;
  const IAccessibleModel* m = view_->Model();
  if (!m) {
    s.invalid = true;
    return s;
  }
  s.invisible = m->Invisible(node_);
  s.focusable = m->RoleOf(node_) != IAccessibleModel::Role::Text;
  s.focused = m->Focus() == node_;
  s.selectable = m->RoleOf(node_) == IAccessibleModel::Role::ListItem;
  s.selected = m->Selected(node_);
  return s;
}

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (auto* view = dynamic_cast<FormView*>(object)) return new ViewInterface(view);
  return nullptr;
}

// What the screen readers were last told, for each view.
struct Told {
  int focus = 0;
  std::map<int, std::string> names;
  std::map<int, std::vector<int>> children;  // of the top objects
  std::set<int> selected;
  bool known = false;  // told once: the first time only takes note
};
std::map<const FormView*, Told>& TellingState() {
  static std::map<const FormView*, Told> state;
  return state;
}

void (*listener_)(QAccessibleEvent*) = nullptr;

void Send(QAccessibleEvent& e) {
  if (listener_) listener_(&e);
  QAccessible::updateAccessibility(&e);
}

// Tells the screen readers what an input did: the notification shows with the words as its name, once for each
// input, the same words again as well.
void Announce(ViewInterface& root, const std::string& words) {
  root.Latest = (root.Latest + 1) % ViewInterface::Notes;
  root.Said[static_cast<size_t>(root.Latest)] = QString::fromStdString(words);
  QAccessibleEvent shown(root.Note(root.Latest), QAccessible::ObjectShow);
  Send(shown);
}

}  // namespace

void ListenToAccessibility(void (*listener)(QAccessibleEvent*)) { listener_ = listener; }

void InstallAccessibleForms() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(Factory);
}

void ForgetToldFocus(const FormView& view) {
  auto& states = TellingState();
  if (auto it = states.find(&view); it != states.end()) it->second.focus = 0;
}

void NotifyAccessibility(FormView& view) {
  const IAccessibleModel* m = view.Form().Accessible;
  const std::string announcement = view.TakeAnnouncement();
  // Without a screen reader nothing is asked, and no object is made.
  if (!m || (!QAccessible::isActive() && !listener_)) return;
  auto* root = dynamic_cast<ViewInterface*>(QAccessible::queryAccessibleInterface(&view));
  if (!root) return;
  auto& states = TellingState();
  if (!states.count(&view)) {
    const FormView* key = &view;
    QObject::connect(&view, &QObject::destroyed, [key] { TellingState().erase(key); });
  }
  Told& told = states[&view];
  const bool first = !told.known;
  told.known = true;
  // The objects whose names change while the table stays: the top ones (a column's "leer", the stock's count,
  // the counter and the remark line).
  for (int node : m->Children(0)) {
    const std::string name = m->Name(node);
    auto it = told.names.find(node);
    if (it != told.names.end() && it->second == name) continue;
    const bool unknown = it == told.names.end();
    told.names[node] = name;
    if (unknown) continue;
    QAccessibleEvent changed(root->Of(node), QAccessible::NameChanged);
    Send(changed);
  }
  // The objects that came into a list or left it: the cards of the columns. Those that left are told with the
  // list they left, wherever they lie now.
  std::set<int> selected;
  for (int node : m->Children(0)) {
    std::vector<int> now = m->Children(node);
    for (int child : now)
      if (m->Selected(child)) selected.insert(child);
    std::vector<int>& before = told.children[node];
    if (now == before) continue;
    if (!first) {
      const std::set<int> had(before.begin(), before.end()), has(now.begin(), now.end());
      for (int child : before) {
        if (has.count(child)) continue;
        root->ParentsBefore[child] = node;
        QAccessibleEvent left(root->Of(child), QAccessible::ObjectDestroyed);
        Send(left);
        root->ParentsBefore.erase(child);
      }
      for (int child : now) {
        if (had.count(child)) continue;
        QAccessibleEvent came(root->Of(child), QAccessible::ObjectCreated);
        Send(came);
      }
    }
    before = std::move(now);
  }
  // A run taken or given up: its cards join the selection or leave it, which the desktop hears as a change of
  // their selected state.
  if (!first) {
    for (int node : selected) {
      if (told.selected.count(node)) continue;
      QAccessibleEvent added(root->Of(node), QAccessible::SelectionAdd);
      Send(added);
    }
    for (int node : told.selected) {
      if (selected.count(node)) continue;
      QAccessibleEvent removed(root->Of(node), QAccessible::SelectionRemove);
      Send(removed);
    }
  }
  told.selected = std::move(selected);
  const int focus = m->Focus();
  if (focus != 0 && focus != told.focus) {
    QAccessibleEvent moved(root->Of(focus), QAccessible::Focus);
    Send(moved);
  }
  told.focus = focus;
  if (!announcement.empty()) Announce(*root, announcement);
}

}  // namespace vcl

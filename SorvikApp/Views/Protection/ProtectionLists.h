#pragma once
// The protection panel's two long lists: the browser extensions and the
// privacy traces of one protection report, each a model over the report's
// list (held by its shared pointer, so a newer report never leaves a row
// pointing at freed items), a painting delegate and a list view. Rows keep
// the report's order. An extension row's only action is the reveal; a trace
// row has its checkbox (the view model's selectedPrivacyTraceIDs) and the
// reveal. Names and details from the engine are painted as plain text,
// never read as markup. GUI thread only.

#include "SorvikApp/ViewModels/PendingEngineResults.h"
#include "SorvikApp/Views/Shared/RowActionDelegate.h"
#include "SorvikCore/Protection/ProtectionScanReport.h"

#include <QAbstractListModel>
#include <QListView>

#include <optional>

namespace sorvik {

class CleanWorkspaceViewModel;

enum class ProtectionRowAction { toggleSelection, reveal };

// ---- Browser extensions ----

class BrowserExtensionListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit BrowserExtensionListModel(CleanWorkspaceViewModel& viewModel, QObject* parent = nullptr);
  // Follows the published report; resets when it is another one.
  void sync();
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  const BrowserExtensionFinding* extension(int row) const;

 private:
  CleanWorkspaceViewModel& viewModel_;
  Shared<ProtectionScanReport> report_;
};

// The target ids of both lists' rows are the ProtectionRowAction values.
class BrowserExtensionDelegate : public RowActionDelegate {
  Q_OBJECT

 public:
  BrowserExtensionDelegate(CleanWorkspaceViewModel& viewModel, BrowserExtensionListModel& model,
                           QObject* parent = nullptr);
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Where the reveal button lies in a row of `rect`.
  static QRect revealRect(const QRect& rect);

 Q_SIGNALS:
  void actionRequested(int row, ProtectionRowAction action);

 protected:
  vorn::VornLanguage language() const override;
  std::vector<Target> targets(const QRect& rowRect, const QModelIndex& index) const override;
  void paintRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool trigger(int row, int id) override;
  std::optional<std::string> itemPath(const QModelIndex& index) const override;

 private:
  CleanWorkspaceViewModel& viewModel_;
  BrowserExtensionListModel& model_;
};

class BrowserExtensionListView : public QListView {
  Q_OBJECT

 public:
  explicit BrowserExtensionListView(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);
  void refresh();
  void act(int row, ProtectionRowAction action);
  BrowserExtensionListModel& listModel() { return model_; }
  BrowserExtensionDelegate& rowDelegate() { return delegate_; }

 private:
  CleanWorkspaceViewModel& viewModel_;
  BrowserExtensionListModel model_;
  BrowserExtensionDelegate delegate_;
};

// ---- Privacy traces ----

class PrivacyTraceListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit PrivacyTraceListModel(CleanWorkspaceViewModel& viewModel, QObject* parent = nullptr);
  void sync();
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  const PrivacyTraceItem* trace(int row) const;

 private:
  CleanWorkspaceViewModel& viewModel_;
  Shared<ProtectionScanReport> report_;
};

// Where a trace row's controls lie.
struct TraceRowGeometry {
  QRect row;
  QRect checkbox;
  QRect icon;
  QRect text;
  QRect size;
  QRect reveal;
};
TraceRowGeometry traceRowGeometry(const QRect& rect);

class PrivacyTraceDelegate : public RowActionDelegate {
  Q_OBJECT

 public:
  PrivacyTraceDelegate(CleanWorkspaceViewModel& viewModel, PrivacyTraceListModel& model, QObject* parent = nullptr);
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 Q_SIGNALS:
  void actionRequested(int row, ProtectionRowAction action);

 protected:
  vorn::VornLanguage language() const override;
  std::vector<Target> targets(const QRect& rowRect, const QModelIndex& index) const override;
  void paintRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool trigger(int row, int id) override;
  std::optional<std::string> itemPath(const QModelIndex& index) const override;
  // Its id: one path may hold traces of two kinds.
  std::optional<std::string> itemKey(const QModelIndex& index) const override;

 private:
  CleanWorkspaceViewModel& viewModel_;
  PrivacyTraceListModel& model_;
};

class PrivacyTraceListView : public QListView {
  Q_OBJECT

 public:
  explicit PrivacyTraceListView(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);
  void refresh();
  void act(int row, ProtectionRowAction action);
  PrivacyTraceListModel& listModel() { return model_; }
  QRect actionRect(int row, ProtectionRowAction action) const;

 private:
  CleanWorkspaceViewModel& viewModel_;
  PrivacyTraceListModel model_;
  PrivacyTraceDelegate delegate_;
};

}  // namespace sorvik

#pragma once
// A Qt layout that wraps its items like words in a paragraph: each item keeps
// its size hint (it is never stretched or shrunk), lines start at the left
// edge and items on a line share its top edge. The arithmetic is
// VornFlowLayoutModel's; this class only feeds it the items' size hints.
// Its height follows its width (heightForWidth). GUI thread only.

#include "VornKit/Design/VornFlowLayoutModel.h"

#include <QLayout>
#include <QList>

namespace vorn {

class VornFlowLayout : public QLayout {
  Q_OBJECT

 public:
  explicit VornFlowLayout(double spacing = 8, double lineSpacing = 8, QWidget* parent = nullptr);
  ~VornFlowLayout() override;

  double horizontalSpacing() const { return model_.spacing; }
  double lineSpacing() const { return model_.lineSpacing; }
  void setHorizontalSpacing(double spacing);
  void setLineSpacing(double lineSpacing);

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  std::vector<VornFlowSize> itemSizes() const;

  VornFlowLayoutModel model_;
  QList<QLayoutItem*> items_;
};

}  // namespace vorn

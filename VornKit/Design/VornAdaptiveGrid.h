#pragma once
// The design system's adaptive grid: as many columns of at least a minimum
// width as fit, `spacing` apart, the width shared out equally between them;
// its widgets fill their cells in reading order, each row as tall as its
// tallest widget (heightForWidth). GUI thread only; the grid owns what it
// is given.

#include <QWidget>

#include <vector>

namespace vorn {

// How many columns of at least `minimumWidth` pixels, `spacing` apart, fit
// in `width`; at least one.
int adaptiveColumns(int width, int minimumWidth, int spacing);

class VornAdaptiveGrid : public QWidget {
 public:
  VornAdaptiveGrid(int minimumWidth, int spacing, QWidget* parent = nullptr);
  void addCard(QWidget* card);
  int columns() const { return adaptiveColumns(width(), minimumWidth_, spacing_); }
  // After the cards' contents changed: their heights may have.
  void relayout();
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return place(width, false); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {minimumWidth_, 0}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int place(int width, bool apply) const;
  int minimumWidth_;
  int spacing_;
  std::vector<QWidget*> cards_;
};

}  // namespace vorn

// A push button whose caption wraps inside the button, as the tall search buttons
// of the window need ("Search By Race" on two lines).
#pragma once

#include <QPushButton>

namespace hoofmark {

class WrapButton final : public QPushButton {
    Q_OBJECT
  public:
    WrapButton(const QString& text, QWidget* parent);

    // The room the caption is drawn in.
    QSize captionRoom() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter and Return press the button when it has the focus, as Space does.
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace hoofmark

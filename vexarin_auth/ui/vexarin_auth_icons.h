#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The few outlined icons the account pages draw, painted in one colour into a square box.
namespace vexarin_auth_icons {

// An eye; crossed out when `crossed`.
void paintEye(QPainter *painter, const QRectF &box, const QColor &color, bool crossed);
// A circle with an exclamation mark.
void paintError(QPainter *painter, const QRectF &box, const QColor &color);
// A circle with a check mark.
void paintCheckCircle(QPainter *painter, const QRectF &box, const QColor &color);

// The eye as an icon of the given side, for the password field's toggle.
QIcon eyeIcon(const QColor &color, bool crossed, int side = 20);

} // namespace vexarin_auth_icons

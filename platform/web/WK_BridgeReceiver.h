// The object a web view publishes to its page's script bridge: one operation, "invoke", with
// the name of the program operation the page asked for and its arguments as a JSON array
// text; its answer (a JSON text, empty for none) goes back to the page. Only the web view's
// own implementation includes it (it needs the toolkit's meta-object compiler).
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace wk {

class BridgeReceiver_t : public QObject {
  Q_OBJECT
 public:
  using Handler_t = std::function<QString(const QString& operation, const QString& arguments)>;
  explicit BridgeReceiver_t(Handler_t handler, QObject* parent = nullptr)
      : QObject(parent), mHandler(std::move(handler)) {}

  Q_INVOKABLE QString invoke(const QString& operation, const QString& arguments) {
    return mHandler ? mHandler(operation, arguments) : QString();
  }

 private:
  Handler_t mHandler;
};

}  // namespace wk

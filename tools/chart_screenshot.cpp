// Makes the chart window's screenshot in docs/: the window with one query's
// facts, at the size that shows the whole chart.
//   velmora_chart_screenshot FACTS.json OUTPUT.png [DECADE [UNCERTAIN]]
// DECADE is the decade whose years are shown (by default the current one);
// UNCERTAIN marks pillars as changeable, one digit each, year first: 0011.

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <cstdlib>

#include "app/app_look.h"
#include "app/tchartform.h"
#include "tools/facts_fixture.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: velmora_chart_screenshot FACTS.json OUTPUT.png [DECADE [UNCERTAIN]]\n");
    return 2;
  }
  ApplyAppLook(app);

  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "velmora_chart_screenshot: cannot read %s\n", argv[1]);
    return 1;
  }
  const QJsonDocument facts = QJsonDocument::fromJson(file.readAll());
  if (!facts.isObject()) {
    std::fprintf(stderr, "velmora_chart_screenshot: %s holds no JSON object\n", argv[1]);
    return 1;
  }

  TChartForm form;
  form.ShowFacts(velmora::FactsValue(facts.object()));
  if (argc > 3) form.ChooseDecade(std::atoi(argv[3]));
  if (argc > 4) {
    QVector<bool> uncertain;
    for (const char* digit = argv[4]; *digit; ++digit) uncertain << (*digit == '1');
    form.SetUncertainPillars(uncertain);
  }
  form.show();
  // The whole chart, also where the screen is smaller than the window, once
  // the shown window has laid out its cells.
  QApplication::processEvents();
  form.resize(form.sizeHint());
  QApplication::processEvents();
  return form.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}

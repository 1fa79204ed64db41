#include <QTest>
class tst_AVC : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_AVC)
#include "tst_avc.moc"

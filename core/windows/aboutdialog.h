#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QDomDocument;
class QLabel;
class QPlainTextEdit;
class QTextBrowser;

namespace Velnor
{
	class IPluginsManager;

	/** One person of the authors file. */
	struct Contributor
	{
		QString Name_;
		QString Nick_;
		QString Jid_;
		QString Email_;
		QStringList Roles_;
		QList<int> Years_;
	};

	/** The persons of the given type ("author" or "contrib"), in document order. */
	QList<Contributor> ParseContributors (const QDomDocument& doc, const QString& type);

	/** One person as HTML: name, addresses, roles and years. */
	QString FormatContributor (const Contributor& contributor);

	/** The program's name and version, its authors and contributors, thanks, the
	 * licence and diagnostic text for bug reports, all taken when it is made.
	 */
	class AboutDialog : public QDialog
	{
		Q_OBJECT

		QLabel *ProgramName_;
		QTextBrowser *Authors_;
		QTextBrowser *Contributors_;
		QPlainTextEdit *DiagInfo_;
	public:
		/** With the core's version, plug-ins and authors resource. */
		explicit AboutDialog (QWidget *parent = nullptr);

		AboutDialog (const QString& version, IPluginsManager *plugins,
				const QString& authorsFile, QWidget *parent = nullptr);
	private:
		void SetupUi ();
		void FillDiagnostics (const QString& version, IPluginsManager *plugins);
	};
}

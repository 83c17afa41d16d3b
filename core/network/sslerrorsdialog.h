#pragma once

#include <QDialog>
#include <QList>
#include <QSslError>

class QRadioButton;

namespace Velnor
{
	/** Lists the SSL errors of a URL and asks whether to abort or ignore them,
	 * and whether to remember the answer.
	 */
	class SslErrorsDialog : public QDialog
	{
		Q_OBJECT

		QRadioButton * const RememberNot_;
		QRadioButton * const RememberFile_;
		QRadioButton * const RememberHost_;
	public:
		enum RememberChoice
		{
			RememberNot,
			RememberFile,
			RememberHost
		};

		SslErrorsDialog (const QString& url, const QList<QSslError>& errors, QWidget *parent = nullptr);

		RememberChoice GetRememberChoice () const;
	};
}

#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace Velnor
{
	/** A path line edit with a button that opens a file dialog.
	 */
	class FilePicker : public QWidget
	{
		Q_OBJECT
	public:
		enum class Type
		{
			ExistingDirectory,
			OpenFileName,
			SaveFileName
		};
	private:
		QLineEdit *LineEdit_;
		QPushButton *BrowseButton_;
		bool ClearOnCancel_ = false;
		QString Filter_;
		Type Type_;
	public:
		FilePicker (Type type = Type::ExistingDirectory, QWidget *parent = nullptr);

		/** Sets the text without emitting textChanged().
		 */
		void SetText (const QString&);
		QString GetText () const;

		/** If set, a cancelled dialog clears the text.
		 */
		void SetClearOnCancel (bool);

		/** The file-name filter of the file dialogs.
		 */
		void SetFilter (const QString&);
	private slots:
		void chooseFile ();
	signals:
		void textChanged (const QString&);
	};
}

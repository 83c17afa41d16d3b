#pragma once

#include <memory>
#include <QWidget>

namespace Ui
{
	class TagsViewer;
}

namespace Velnor
{
	class TagsManager;

	/** The page on which the user renames and removes tags.
	 */
	class TagsViewer : public QWidget
	{
		Q_OBJECT

		TagsManager& Manager_;
		const std::unique_ptr<Ui::TagsViewer> Ui_;
	public:
		explicit TagsViewer (TagsManager& manager, QWidget *parent = nullptr);
		~TagsViewer () override;
	private slots:
		void on_Rename__released ();
		void on_Remove__released ();
	};
}

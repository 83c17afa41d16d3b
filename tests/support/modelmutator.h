/*
 * Drives a QStandardItemModel through a repeatable series of random changes, for testing what
 * listens to the model. Fill () adds the first rows, and each Step () then picks a parent and one
 * kind of change. The choices come from one seeded generator, so the same seed and starting model
 * give the same series, and adding or moving a draw changes the steps after it.
 */
#pragma once

#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QStringList>
#include <util/models/flattofoldersproxymodel.h>

namespace Velnor::Test
{
	/** Changes a QStandardItemModel at random: inserts rows (some with children already in
	 * place), removes ranges, changes texts and tags, sorts (a layout change) and clears
	 * and refills it (a reset). A flat mutator touches top-level rows only.
	 */
	class ModelMutator
	{
		QStandardItemModel& Model_;
		QRandomGenerator Rng_;
		const bool Flat_;
		// Grows with each made row and changed text, so no number is given out twice.
		int Counter_ = 0;
	public:
		inline static const QStringList Tags { "A", "B", "C" };

		ModelMutator (QStandardItemModel& model, quint32 seed, bool flat)
		: Model_ { model }
		, Rng_ { seed }
		, Flat_ { flat }
		{
		}

		// The items have no owner until the caller puts them into a model.
		QList<QStandardItem*> MakeRow ()
		{
			const auto name = "r" + QString::number (Counter_++);
			QStringList tags;
			for (const auto& tag : Tags)
				if (Rng_.bounded (3) == 0)
					tags << tag;

			const auto first = new QStandardItem { name };
			first->setData (tags, TagsListRole);
			return { first, new QStandardItem { name + "/1" } };
		}

		void Fill (int count)
		{
			for (int i = 0; i < count; ++i)
				Model_.appendRow (MakeRow ());
		}

		QStandardItem* RandomParent ()
		{
			auto item = Model_.invisibleRootItem ();
			if (Flat_)
				return item;
			// Goes a level deeper with a chance of one half, so the top level stays the likeliest
			// result.
			while (item->rowCount () && Rng_.bounded (2))
				item = item->child (Rng_.bounded (item->rowCount ()));
			return item;
		}

		void Step ()
		{
			const auto parent = RandomParent ();
			const auto op = Rng_.bounded (10);
			if (qEnvironmentVariableIsSet ("VN_MUTATOR_TRACE"))
				qDebug () << "op" << op;
			switch (op)
			{
			case 0:
			case 1:
			case 2:
			{
				auto row = MakeRow ();
				if (!Flat_ && Rng_.bounded (3) == 0)
					row.first ()->appendRow (MakeRow ());
				// The bound is exclusive: with 3 rows, + 1 allows 0 to 3, where 3 appends.
				parent->insertRow (Rng_.bounded (parent->rowCount () + 1), row);
				break;
			}
			case 3:
			{
				QList<QList<QStandardItem*>> rows { MakeRow (), MakeRow () };
				const auto at = Rng_.bounded (parent->rowCount () + 1);
				// Rows of an item without columns have no indexes.
				if (!parent->columnCount ())
					parent->setColumnCount (2);
				// The rows go in empty and get their items afterwards, so listeners see an
				// insertion followed by changes.
				parent->insertRows (at, 2);
				for (int i = 0; i < rows.size (); ++i)
					for (int c = 0; c < rows [i].size (); ++c)
						parent->setChild (at + i, c, rows [i] [c]);
				break;
			}
			case 4:
			case 5:
				if (const auto rc = parent->rowCount ())
				{
					const auto first = Rng_.bounded (rc);
					// Keeps the range inside the parent: with 5 rows and first 3, one or two rows
					// go.
					parent->removeRows (first, 1 + Rng_.bounded (std::min (3, rc - first)));
				}
				break;
			case 6:
				if (const auto rc = parent->rowCount ())
					parent->child (Rng_.bounded (rc))->setText ("t" + QString::number (Counter_++));
				break;
			case 7:
				if (const auto rc = parent->rowCount ())
				{
					QStringList tags;
					for (const auto& tag : Tags)
						if (Rng_.bounded (2))
							tags << tag;
					parent->child (Rng_.bounded (rc))->setData (tags, TagsListRole);
				}
				break;
			case 8:
				Model_.sort (0, Rng_.bounded (2) ? Qt::AscendingOrder : Qt::DescendingOrder);
				break;
			case 9:
				if (Rng_.bounded (3) == 0)
				{
					Model_.clear ();
					Fill (Rng_.bounded (5));
				}
				break;
			}
		}
	};
}

// The nine category cards; one at a time lists its factors with their points and evidence.
import type { ReportCategory } from '../../api/health';
import { CategoryScoreRing } from './CategoryScoreRing';
import { factorBar, scoreBand, verdictFor } from './health_score';
import { categoryName, type HealthPanelTexts } from './health_texts';

interface HealthCategoryListProps {
  texts: HealthPanelTexts;
  categories: readonly ReportCategory[];
  openCategory: string | null;
  onToggle: (id: string) => void;
}

export function HealthCategoryList({ texts, categories, openCategory, onToggle }: HealthCategoryListProps) {
  return (
    <ul className="health-categories">
      {categories.map((category) => {
        const open = category.id === openCategory;
        const factorsId = `health-factors-${category.id}`;
        const name = categoryName(texts.categoryLabels, category.id);
        return (
          <li key={category.id} className="health-category" data-category={category.id} data-open={open}>
            <div className="health-category-head">
              <span className="health-category-name" title={name}>
                {name}
              </span>
              {/* Badge, ring and button move under the name together when the row is too narrow. */}
              <span className="health-category-meta">
                <span className="health-badge" data-band={scoreBand(category.score).name}>
                  {verdictFor(texts.verdicts, category.score)}
                </span>
                <CategoryScoreRing score={category.score} />
                <button
                  type="button"
                  className="health-more"
                  aria-expanded={open}
                  aria-controls={open ? factorsId : undefined}
                  onClick={() => onToggle(category.id)}
                >
                  {open ? texts.showLess : texts.showMore}
                </button>
              </span>
            </div>
            {open && (
              <ul className="health-factors" id={factorsId}>
                {category.factors.map((factor) => {
                  const bar = factorBar(factor.earned, factor.max);
                  return (
                    <li key={factor.id} className="health-factor" data-factor={factor.id} data-tone={bar.tone}>
                      <span className="health-factor-text">
                        {factor.label} <span className="health-factor-evidence">· {factor.evidence}</span>
                      </span>
                      <span className="health-factor-track">
                        <span className="health-factor-fill" style={{ width: `${bar.width}%` }} />
                      </span>
                      <span className="health-factor-points">
                        {factor.earned}/{factor.max}
                      </span>
                    </li>
                  );
                })}
              </ul>
            )}
          </li>
        );
      })}
    </ul>
  );
}

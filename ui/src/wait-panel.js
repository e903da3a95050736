// The wait panel on the start page while a file opens.
import { $ } from './dom.js';
import { fileNameOf } from './format.js';

export function installWaitPanel(app) {
  const panel = $('excel-wait');
  const steps = $('excel-steps');
  const starting = $('step-starting');
  const opening = $('step-opening');

  /** Shows the panel for a path; `excel` adds the two Excel steps and the Cancel button. */
  app.showWait = (path, { excel, note }) => {
    $('excel-file').textContent = fileNameOf(path);
    steps.hidden = !excel;
    starting.className = 'step current';
    opening.className = 'step';
    $('open-note').textContent = note;
    $('excel-cancel').hidden = !excel;
    panel.hidden = false;
  };

  /** Marks "Starting Excel" done and "Opening the file" current. */
  app.waitOpeningStage = () => {
    starting.className = 'step done';
    opening.className = 'step current';
  };

  app.hideWait = () => {
    panel.hidden = true;
  };

  $('excel-cancel').addEventListener('click', () => {
    app.excelCancel = true;
    app.invoke('excel_cancel').catch(() => {});
  });
}

// Deployment data shown in the developer dialog.
export const PRODUCT = { name: 'Lumacel Reader', version: 'V2.2' };

export const DEVELOPER = {
  name: 'Lumacel Reader team',
  role: `Developer · ${PRODUCT.name}`,
  contacts: ['reader-team@example.com'],
  // No portrait is shipped; the dialog shows none.
  photo: null,
};
